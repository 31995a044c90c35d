#!/usr/bin/env python3
"""Writes the INI probe's cases: corpus/*.ini and cases.tsv.

Usage: gen_corpus.py [DIR]   (default: tests/posix/data/ini-probe of this
tree). The files are committed byte-exact; remake.sh runs this and then the
probe, and the suite checks that this writes the committed files.
Edit the CASES table below, then run remake.sh.

cases.tsv columns (tab separated):
  name  op  prep  section  key  value  summary
op:   R = GetPrivateProfileStringW(section, key, "ERROR", buf, 256, path)
      C = read, rewrite the file behind the API's back with value, read again
      W = WritePrivateProfileStringW(section, key, value, path), then the
          file bytes are dumped and the key is read back
prep: how run.sh lays out the file and how the probe names the path
      (see run.sh and probe.cpp).
section/key/value use the escapes \\t \\\\ \\uXXXX, and <EMPTY>, <NULL>.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "tests", "posix", "data", "ini-probe")
BOM8 = b"\xef\xbb\xbf"


def u16le(s, bom=True):
    return (b"\xff\xfe" if bom else b"") + s.encode("utf-16-le")


def u16be(s, bom=True):
    return (b"\xfe\xff" if bom else b"") + s.encode("utf-16-be")


def digits(n):
    return ("0123456789" * (n // 10 + 1))[:n].encode()


M = "main"
DL = "DefaultLanguage"
BASIC = b"[main]\r\nNumberLangs=2\r\nDefaultLanguage=1\r\n"
WBASIC = (b"[main]\r\nNumberLangs=2\r\nDefaultLanguage=0\r\n"
          b"[Lang000]\r\nNAME=English\r\nID=1033\r\nACP=1252\r\n")

# (name, op, prep, content-or-None, section, key, value, summary)
CASES = [
    # --- case of names -------------------------------------------------
    ("case_section_upper_in_file", "R", "file", b"[MAIN]\r\nDefaultLanguage=1\r\n", M, DL, "", "file [MAIN], query main"),
    ("case_key_lower_in_file", "R", "file", b"[main]\r\ndefaultlanguage=1\r\n", M, DL, "", "file defaultlanguage=1, query DefaultLanguage"),
    ("case_query_upper", "R", "file", BASIC, "MAIN", "DEFAULTLANGUAGE", "", "file [main] DefaultLanguage=1, query MAIN/DEFAULTLANGUAGE"),
    ("case_value_kept", "R", "file", b"[main]\r\nNAME=DeUtSch\r\n", M, "NAME", "", "NAME=DeUtSch (value case)"),
    # --- whitespace ------------------------------------------------------
    ("ws_section_inside_brackets", "R", "file", b"[  main  ]\r\nDefaultLanguage=1\r\n", M, DL, "", "header '[  main  ]'"),
    ("ws_section_tabs_inside", "R", "file", b"[\tmain\t]\r\nDefaultLanguage=1\r\n", M, DL, "", "header '[<TAB>main<TAB>]'"),
    ("ws_before_bracket", "R", "file", b"   [main]\r\nDefaultLanguage=1\r\n", M, DL, "", "header '   [main]' (indented)"),
    ("ws_section_inner_space", "R", "file", b"[ma in]\r\nDefaultLanguage=1\r\n", M, DL, "", "header '[ma in]', query main"),
    ("ws_query_section_padded", "R", "file", BASIC, "  main  ", DL, "", "query section '  main  '"),
    ("ws_query_key_padded", "R", "file", BASIC, M, "  DefaultLanguage  ", "", "query key '  DefaultLanguage  '"),
    ("ws_key_value_spaces", "R", "file", b"[main]\r\n   DefaultLanguage   =   1   \r\n", M, DL, "", "'   DefaultLanguage   =   1   '"),
    ("ws_key_value_tabs", "R", "file", b"[main]\r\n\tDefaultLanguage\t=\t1\t\r\n", M, DL, "", "'<TAB>DefaultLanguage<TAB>=<TAB>1<TAB>'"),
    ("ws_inside_value", "R", "file", b"[Lang001]\r\nNAME=  Deutsch   de  \r\n", "Lang001", "NAME", "", "'NAME=  Deutsch   de  '"),
    ("ws_key_inner_space", "R", "file", b"[main]\r\nDefault Language=1\r\n", M, DL, "", "'Default Language=1', query DefaultLanguage"),
    # --- quotes ----------------------------------------------------------
    ("quote_double", "R", "file", b"[main]\r\nDefaultLanguage=\"1\"\r\n", M, DL, "", "value \"1\""),
    ("quote_single", "R", "file", b"[main]\r\nDefaultLanguage='1'\r\n", M, DL, "", "value '1'"),
    ("quote_double_inner_spaces", "R", "file", b"[main]\r\nDefaultLanguage=\"  1  \"\r\n", M, DL, "", "value \"  1  \""),
    ("quote_double_outer_spaces", "R", "file", b"[main]\r\nDefaultLanguage=   \"1\"   \r\n", M, DL, "", "value '   \"1\"   '"),
    ("quote_lone_leading", "R", "file", b"[main]\r\nDefaultLanguage=\"1\r\n", M, DL, "", "value \"1 (no closing quote)"),
    ("quote_lone_trailing", "R", "file", b"[main]\r\nDefaultLanguage=1\"\r\n", M, DL, "", "value 1\" (no opening quote)"),
    ("quote_lone_only", "R", "file", b"[main]\r\nDefaultLanguage=\"\r\n", M, DL, "", "value is one \""),
    ("quote_lone_single_only", "R", "file", b"[main]\r\nDefaultLanguage='\r\n", M, DL, "", "value is one '"),
    ("quote_empty_pair", "R", "file", b"[main]\r\nDefaultLanguage=\"\"\r\n", M, DL, "", "value \"\""),
    ("quote_mismatched", "R", "file", b"[main]\r\nDefaultLanguage=\"1'\r\n", M, DL, "", "value \"1' (mismatched)"),
    ("quote_then_comment", "R", "file", b"[main]\r\nDefaultLanguage=\"1\" // one\r\n", M, DL, "", "value \"1\" // one"),
    ("quote_inner", "R", "file", b"[main]\r\nDefaultLanguage=\"a\"b\"\r\n", M, DL, "", "value \"a\"b\""),
    ("quote_doubled", "R", "file", b"[main]\r\nDefaultLanguage=\"\"1\"\"\r\n", M, DL, "", "value \"\"1\"\""),
    ("quote_single_in_double", "R", "file", b"[main]\r\nDefaultLanguage=\"'1'\"\r\n", M, DL, "", "value \"'1'\""),
    ("quote_in_key_name", "R", "file", b"[main]\r\n\"DefaultLanguage\"=1\r\n", M, DL, "", "key written as \"DefaultLanguage\"=1"),
    ("quote_section_name", "R", "file", b"[\"main\"]\r\nDefaultLanguage=1\r\n", M, DL, "", "header [\"main\"]"),
    # --- comments ----------------------------------------------------------
    ("comment_semicolon_line", "R", "file", b"[main]\r\n;DefaultLanguage=5\r\nDefaultLanguage=1\r\n", M, DL, "", "';DefaultLanguage=5' then 'DefaultLanguage=1'"),
    ("comment_semicolon_only", "R", "file", b"[main]\r\n;DefaultLanguage=5\r\n", M, DL, "", "only ';DefaultLanguage=5'"),
    ("comment_semicolon_indented", "R", "file", b"[main]\r\n   ; DefaultLanguage=5\r\n", M, DL, "", "only '   ; DefaultLanguage=5'"),
    ("comment_semicolon_queried", "R", "file", b"[main]\r\n;DefaultLanguage=5\r\n", M, ";DefaultLanguage", "", "query key ';DefaultLanguage' on ';DefaultLanguage=5'"),
    ("comment_hash_only", "R", "file", b"[main]\r\n#DefaultLanguage=5\r\n", M, DL, "", "only '#DefaultLanguage=5'"),
    ("comment_hash_queried", "R", "file", b"[main]\r\n#DefaultLanguage=5\r\n", M, "#DefaultLanguage", "", "query key '#DefaultLanguage' on '#DefaultLanguage=5'"),
    ("comment_inline_semicolon", "R", "file", b"[main]\r\nDefaultLanguage=1 ; one\r\n", M, DL, "", "'DefaultLanguage=1 ; one'"),
    ("comment_inline_slashes", "R", "file", b"[main]\r\nDefaultLanguage=1 // one\r\n", M, DL, "", "'DefaultLanguage=1 // one'"),
    ("comment_section_header", "R", "file", b";[main]\r\nDefaultLanguage=1\r\n", M, DL, "", "';[main]' header commented out"),
    ("comment_after_header", "R", "file", b"[main] ; settings\r\nDefaultLanguage=1\r\n", M, DL, "", "header '[main] ; settings'"),
    ("header_no_close_bracket", "R", "file", b"[main\r\nDefaultLanguage=1\r\n", M, DL, "", "header '[main' (no ])"),
    ("header_text_after_bracket", "R", "file", b"[main]x\r\nDefaultLanguage=1\r\n", M, DL, "", "header '[main]x'"),
    # --- lines without '=' ---------------------------------------------------
    ("noeq_only", "R", "file", b"[main]\r\nDefaultLanguage\r\n", M, DL, "", "line 'DefaultLanguage' without ="),
    ("noeq_then_real", "R", "file", b"[main]\r\nDefaultLanguage\r\nDefaultLanguage=1\r\n", M, DL, "", "'DefaultLanguage' (no =) then 'DefaultLanguage=1'"),
    ("noeq_garbage_between", "R", "file", b"[main]\r\ngarbage line\r\nDefaultLanguage=1\r\n", M, DL, "", "'garbage line' then 'DefaultLanguage=1'"),
    ("eq_in_value", "R", "file", b"[main]\r\nDefaultLanguage=a=b\r\n", M, DL, "", "'DefaultLanguage=a=b'"),
    # --- duplicates -------------------------------------------------------
    ("dup_key", "R", "file", b"[main]\r\nDefaultLanguage=1\r\nDefaultLanguage=2\r\n", M, DL, "", "DefaultLanguage=1 then =2, same section"),
    ("dup_key_case", "R", "file", b"[main]\r\ndefaultlanguage=1\r\nDEFAULTLANGUAGE=2\r\n", M, DL, "", "defaultlanguage=1 then DEFAULTLANGUAGE=2"),
    ("dup_section_key_in_both", "R", "file", b"[main]\r\nDefaultLanguage=1\r\n[x]\r\nk=v\r\n[main]\r\nDefaultLanguage=2\r\n", M, DL, "", "[main] DL=1, [x], [main] DL=2"),
    ("dup_section_key_in_second", "R", "file", b"[main]\r\nNumberLangs=2\r\n[x]\r\nk=v\r\n[main]\r\nDefaultLanguage=2\r\n", M, DL, "", "[main] NumberLangs, [x], [main] DL=2"),
    ("dup_section_case_key_in_second", "R", "file", b"[main]\r\nNumberLangs=2\r\n[MAIN]\r\nDefaultLanguage=2\r\n", M, DL, "", "[main] NumberLangs, [MAIN] DL=2"),
    ("key_before_any_section", "R", "file", b"DefaultLanguage=1\r\n[main]\r\nNumberLangs=2\r\n", M, DL, "", "DL=1 above the first header"),
    # --- empty / special values ----------------------------------------------
    ("empty_value", "R", "file", b"[main]\r\nDefaultLanguage=\r\n", M, DL, "", "'DefaultLanguage='"),
    ("empty_value_spaces", "R", "file", b"[main]\r\nDefaultLanguage=    \r\n", M, DL, "", "'DefaultLanguage=    '"),
    ("value_is_ERROR", "R", "file", b"[main]\r\nDefaultLanguage=ERROR\r\n", M, DL, "", "'DefaultLanguage=ERROR'"),
    ("value_is_error_lower", "R", "file", b"[main]\r\nDefaultLanguage=error\r\n", M, DL, "", "'DefaultLanguage=error'"),
    ("value_ctrl_z_eof", "R", "file", b"[main]\r\nDefaultLanguage=1\x1a", M, DL, "", "'DefaultLanguage=1' + 0x1A at EOF"),
    ("value_nul_inside", "R", "file", b"[main]\r\nDefaultLanguage=1\x00junk\r\n", M, DL, "", "'DefaultLanguage=1<NUL>junk'"),
    # --- length / truncation ---------------------------------------------------
    ("len_254", "R", "file", b"[main]\r\nNAME=" + digits(254) + b"\r\n", M, "NAME", "", "value of 254 chars"),
    ("len_255", "R", "file", b"[main]\r\nNAME=" + digits(255) + b"\r\n", M, "NAME", "", "value of 255 chars"),
    ("len_256", "R", "file", b"[main]\r\nNAME=" + digits(256) + b"\r\n", M, "NAME", "", "value of 256 chars"),
    ("len_300", "R", "file", b"[main]\r\nNAME=" + digits(300) + b"\r\n", M, "NAME", "", "value of 300 chars"),
    ("len_5000", "R", "file", b"[main]\r\nNAME=" + digits(5000) + b"\r\n", M, "NAME", "", "value of 5000 chars"),
    ("len_quoted_253", "R", "file", b"[main]\r\nNAME=\"" + digits(253) + b"\"\r\n", M, "NAME", "", "\"+253 chars+\" (255 in file)"),
    ("len_quoted_254", "R", "file", b"[main]\r\nNAME=\"" + digits(254) + b"\"\r\n", M, "NAME", "", "\"+254 chars+\" (256 in file)"),
    ("len_quoted_255", "R", "file", b"[main]\r\nNAME=\"" + digits(255) + b"\"\r\n", M, "NAME", "", "\"+255 chars+\" (257 in file)"),
    ("len_quoted_256", "R", "file", b"[main]\r\nNAME=\"" + digits(256) + b"\"\r\n", M, "NAME", "", "\"+256 chars+\" (258 in file)"),
    ("len_quoted_300", "R", "file", b"[main]\r\nNAME=\"" + digits(300) + b"\"\r\n", M, "NAME", "", "\"+300 chars+\""),
    ("len_250_plus_50_spaces", "R", "file", b"[main]\r\nNAME=" + digits(250) + b" " * 50 + b"\r\n", M, "NAME", "", "250 chars + 50 trailing spaces"),
    ("len_key_300", "R", "file", b"[main]\r\n" + b"K" * 300 + b"=1\r\n", M, "K" * 300, "", "key name of 300 chars"),
    # --- encodings ------------------------------------------------------------
    ("enc_ansi_high", "R", "file", b"[Lang001]\r\nNAME=Fran\xe7ais\r\n", "Lang001", "NAME", "", "ANSI byte E7 in value"),
    ("enc_utf8_nobom", "R", "file", b"[Lang001]\r\nNAME=Fran\xc3\xa7ais\r\n", "Lang001", "NAME", "", "UTF-8 C3 A7, no BOM"),
    ("enc_utf8_bom_header_line1", "R", "file", BOM8 + b"[main]\r\nDefaultLanguage=1\r\n", M, DL, "", "UTF-8 BOM then '[main]' on line 1"),
    ("enc_utf8_bom_blank_line1", "R", "file", BOM8 + b"\r\n[main]\r\nDefaultLanguage=1\r\n", M, DL, "", "UTF-8 BOM, blank line 1, [main] on line 2"),
    ("enc_utf8_bom_nonascii", "R", "file", BOM8 + b"; c\r\n[Lang001]\r\nNAME=Fran\xc3\xa7ais\r\n", "Lang001", "NAME", "", "UTF-8 BOM, NAME=Fran\\xC3\\xA7ais, header on line 2"),
    ("enc_utf16le_bom", "R", "file", u16le("[main]\r\nDefaultLanguage=1\r\n"), M, DL, "", "UTF-16LE with BOM"),
    ("enc_utf16le_bom_nonascii", "R", "file", u16le("[Lang002]\r\nNAME=\u65e5\u672c\u8a9e\r\n"), "Lang002", "NAME", "", "UTF-16LE BOM, NAME=U+65E5 U+672C U+8A9E"),
    ("enc_utf16le_nobom", "R", "file", u16le("[main]\r\nDefaultLanguage=1\r\n", bom=False), M, DL, "", "UTF-16LE without BOM"),
    ("enc_utf16be_bom", "R", "file", u16be("[main]\r\nDefaultLanguage=1\r\n"), M, DL, "", "UTF-16BE with BOM"),
    # --- line endings -----------------------------------------------------------
    ("eol_crlf", "R", "file", BASIC, M, DL, "", "CRLF file"),
    ("eol_lf", "R", "file", b"[main]\nNumberLangs=2\nDefaultLanguage=1\n", M, DL, "", "LF-only file"),
    ("eol_cr", "R", "file", b"[main]\rNumberLangs=2\rDefaultLanguage=1\r", M, DL, "", "CR-only file"),
    ("eol_mixed", "R", "file", b"[main]\r\nNumberLangs=2\nDefaultLanguage=1\r", M, DL, "", "CRLF, LF, CR mixed"),
    ("eol_none_at_eof", "R", "file", b"[main]\r\nDefaultLanguage=1", M, DL, "", "no newline after last value"),
    ("eol_blank_lines", "R", "file", b"\r\n\r\n[main]\r\n\r\n\r\nDefaultLanguage=1\r\n\r\n", M, DL, "", "blank lines everywhere"),
    # --- absence ---------------------------------------------------------------
    ("absent_file", "R", "missing", None, M, DL, "", "file does not exist"),
    ("absent_section", "R", "file", b"[other]\r\nDefaultLanguage=1\r\n", M, DL, "", "no [main] section"),
    ("absent_key", "R", "file", b"[main]\r\nNumberLangs=2\r\n", M, DL, "", "[main] without the key"),
    ("absent_empty_file", "R", "file", b"", M, DL, "", "0-byte file"),
    # --- paths -----------------------------------------------------------------
    ("path_bare_in_windir", "R", "windir_bare", BASIC, M, DL, "", "bare name, file in Windows dir"),
    ("path_bare_in_cwd_only", "R", "cwd_bare", BASIC, M, DL, "", "bare name, file only in current dir"),
    ("path_dot_relative", "R", "dotrel", BASIC, M, DL, "", ".\\name, file in current dir"),
    ("path_subdir_relative", "R", "subrel", BASIC, M, DL, "", "sub\\name, file in current dir's sub"),
    ("path_forward_slashes", "R", "fwdslash", BASIC, M, DL, "", "Z:/.../name with forward slashes"),
    ("path_empty", "R", "emptypath", None, M, DL, "", "path is empty text"),
    ("path_is_directory", "R", "dirpath", None, M, DL, "", "path names a directory"),
    # --- wine's profile cache ----------------------------------------------------
    ("cache_external_rewrite", "C", "file", BASIC, M, DL, "2", "read, rewrite the file outside the API at once, read again"),
    # ======================= writes ===========================================
    ("w_basic_crlf", "W", "file", WBASIC, M, DL, "1", "CRLF file, DL=0 -> 1"),
    ("w_layout", "W", "file",
     b"; QVR languages\r\n\r\n[main]\r\n  NumberLangs = 2   ; two\r\nDefaultLanguage = 0\r\n\r\n"
     b"[Lang000]\r\nNAME = \"English\" // en\r\n   \r\n",
     M, DL, "1", "comments, blank lines, spaces around =, quotes"),
    ("w_lf", "W", "file", WBASIC.replace(b"\r\n", b"\n"), M, DL, "1", "LF-only file"),
    ("w_cr", "W", "file", WBASIC.replace(b"\r\n", b"\r"), M, DL, "1", "CR-only file"),
    ("w_no_final_eol", "W", "file", b"[main]\r\nNumberLangs=2\r\nDefaultLanguage=0", M, DL, "1", "no newline at EOF"),
    ("w_dup_key", "W", "file", b"[main]\r\nDefaultLanguage=0\r\nDefaultLanguage=3\r\n", M, DL, "1", "key twice in [main]"),
    ("w_dup_section_key_in_second", "W", "file", b"[main]\r\nNumberLangs=2\r\n[Lang000]\r\nNAME=English\r\n[main]\r\nDefaultLanguage=0\r\n", M, DL, "1", "key only in second [main]"),
    ("w_same_value", "W", "file", b"[main]\r\nDefaultLanguage=1\r\n", M, DL, "1", "value already 1"),
    ("w_same_value_messy", "W", "file", b"; c\r\n\r\n[main]\r\n  DefaultLanguage = 1  \r\n\r\n", M, DL, "1", "value already 1, messy layout"),
    ("w_quoted_value", "W", "file", b"[main]\r\nDefaultLanguage=\"0\"\r\n", M, DL, "1", "old value \"0\""),
    ("w_value_with_comment", "W", "file", b"[main]\r\nDefaultLanguage=0 ; zero\r\n", M, DL, "1", "old value '0 ; zero'"),
    ("w_key_absent", "W", "file", b"[main]\r\nNumberLangs=2\r\n\r\n[Lang000]\r\nNAME=English\r\n", M, DL, "1", "key absent from [main]"),
    ("w_section_absent", "W", "file", b"[Lang000]\r\nNAME=English\r\n", M, DL, "1", "no [main]"),
    ("w_file_absent", "W", "missing", None, M, DL, "1", "file does not exist (full path)"),
    ("w_empty_file", "W", "file", b"", M, DL, "1", "0-byte file"),
    ("w_utf8_bom", "W", "file", BOM8 + b"[main]\r\nDefaultLanguage=0\r\n[Lang001]\r\nNAME=Fran\xc3\xa7ais\r\n", M, DL, "1", "UTF-8 BOM file"),
    ("w_utf8_nobom_nonascii", "W", "file", b"[main]\r\nDefaultLanguage=0\r\n[Lang001]\r\nNAME=Fran\xc3\xa7ais\r\n", M, DL, "1", "UTF-8 without BOM, non-ASCII"),
    ("w_ansi_high", "W", "file", b"[main]\r\nDefaultLanguage=0\r\n[Lang001]\r\nNAME=Fran\xe7ais\r\n", M, DL, "1", "ANSI byte E7"),
    ("w_utf16le_bom", "W", "file", u16le("[main]\r\nDefaultLanguage=0\r\n[Lang002]\r\nNAME=\u65e5\u672c\u8a9e\r\n"), M, DL, "1", "UTF-16LE BOM file"),
    ("w_utf16le_bom_only", "W", "file", b"\xff\xfe", M, DL, "1", "file holds only FF FE"),
    ("w_utf16le_nonascii_value", "W", "file", u16le("[main]\r\nDefaultLanguage=0\r\n"), M, DL, "\u00e4\u65e5", "UTF-16LE file, write U+00E4 U+65E5"),
    ("w_ansi_nonascii_value", "W", "file", b"[main]\r\nDefaultLanguage=0\r\n", M, DL, "\u00e4\u65e5", "ANSI file, write U+00E4 U+65E5"),
    ("w_readonly_chmod", "W", "ro_chmod", WBASIC, M, DL, "1", "chmod a-w on the file"),
    ("w_readonly_attr", "W", "ro_attr", WBASIC, M, DL, "1", "FILE_ATTRIBUTE_READONLY via SetFileAttributesW"),
    ("w_readonly_dir", "W", "ro_dir", WBASIC, M, DL, "1", "file writable, its directory chmod a-w"),
    ("w_bare_name_new", "W", "windir_bare_new", None, M, DL, "1", "bare name, no such file anywhere"),
    ("w_bare_name_in_windir", "W", "windir_bare", WBASIC, M, DL, "1", "bare name, file in Windows dir"),
    ("w_bare_name_in_cwd_only", "W", "cwd_bare", WBASIC, M, DL, "1", "bare name, file only in current dir"),
    ("w_missing_dir", "W", "missingdir", None, M, DL, "1", "directory of the path does not exist"),
    ("w_empty_path", "W", "emptypath", None, M, DL, "1", "path is empty text"),
    ("w_noeq_line", "W", "file", b"[main]\r\nDefaultLanguage\r\n", M, DL, "1", "line 'DefaultLanguage' without ="),
    ("w_key_case", "W", "file", b"[MAIN]\r\ndefaultlanguage=0\r\n", M, DL, "1", "[MAIN] defaultlanguage=0"),
    ("w_section_padded", "W", "file", b"[ main ]\r\nDefaultLanguage=0\r\n", M, DL, "1", "header '[ main ]'"),
    ("w_header_comment", "W", "file", b"[main] ; settings\r\nDefaultLanguage=0\r\n", M, DL, "1", "header '[main] ; settings'"),
    ("w_comment_same_key", "W", "file", b"[main]\r\n;DefaultLanguage=0\r\nDefaultLanguage=0\r\n", M, DL, "1", "';DefaultLanguage=0' then real key"),
    ("w_preamble", "W", "file", b"junk line\r\n; comment\r\n[main]\r\nDefaultLanguage=0\r\n", M, DL, "1", "text before first header"),
    ("w_value_negative", "W", "file", b"[main]\r\nDefaultLanguage=0\r\n", M, DL, "-1", "write -1"),
    ("w_value_leading_spaces", "W", "file", b"[main]\r\nDefaultLanguage=0\r\n", M, DL, "  7  ", "write '  7  '"),
    ("w_value_empty", "W", "file", b"[main]\r\nDefaultLanguage=0\r\n", M, DL, "<EMPTY>", "write empty text"),
    ("w_value_quoted", "W", "file", b"[main]\r\nDefaultLanguage=0\r\n", M, DL, "\"5\"", "write '\"5\"'"),
    ("w_value_300", "W", "file", b"[main]\r\nDefaultLanguage=0\r\n", M, DL, digits(300).decode(), "write a 300-char value"),
]


def esc(s):
    if s == "":
        return "<EMPTY>"
    out = []
    for ch in s:
        if ch == "\\":
            out.append("\\\\")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) > 0x7E or ord(ch) < 0x20:
            out.append("\\u%04x" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else DATA
    corpus = os.path.join(out, "corpus")
    os.makedirs(corpus, exist_ok=True)
    for f in os.listdir(corpus):
        os.remove(os.path.join(corpus, f))
    names = set()
    rows = []
    for name, op, prep, content, sec, key, val, summ in CASES:
        assert name not in names, name
        names.add(name)
        if content is not None:
            with open(os.path.join(corpus, name + ".ini"), "wb") as fh:
                fh.write(content)
        val = "<NULL>" if op == "R" else esc(val)
        rows.append("\t".join([name, op, prep, esc(sec), esc(key), val, summ]))
    with open(os.path.join(out, "cases.tsv"), "w", newline="\n") as fh:
        fh.write("# name\top\tprep\tsection\tkey\tvalue\tsummary (generated by gen_corpus.py)\n")
        fh.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
