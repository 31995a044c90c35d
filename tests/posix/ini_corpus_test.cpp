// Runs the INI probe corpus (tests/posix/data/ini-probe) through the POSIX INI
// layer and compares every answer with what the Windows profile API gave under
// Wine 8.0 for the same file, except where kOurAnswers says otherwise.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ini_test_util.h"

namespace {

using initest::FileState;
using initest::ReadResult;
using initest::WString;

// Cases where this layer answers differently from Wine, on purpose. The
// answer is written in the format of observed-wine-8.0.txt. `asNonRoot`, when
// set, replaces `answer` for a process that is not root (empty `answer` then
// means "as Wine").
struct OurAnswer {
    const char *name;
    // Must not be empty; the first test of IniCorpus checks that each entry gives one.
    const char *reason;
    // An empty string makes Expected() fall back to the Wine observation, unless `asNonRoot`
    // applies.
    const char *answer;
    const char *asNonRoot;
};

// The entries go through the same parsers as the Wine observations, so their escapes are doubled
// here: "\\r" in this source is the two characters \r that ParseQuoted turns into a carriage
// return. The "err=" parts are kept for the format only; the parsers skip them and no test
// compares them. Names must match rows of cases.tsv.
const OurAnswer kOurAnswers[] = {
    // ---- reads ----
    {"noeq_then_real", "a line without '=' is ignored and hides no later key",
     "ret=1 err=0 buf=\"1\"", nullptr},
    {"len_quoted_255", "the quotes go first, then the value is cut to capacity - 1; no character is lost",
     "ret=255 err=0 buf=len255:\"012345678901...345678901234\"", nullptr},
    {"comment_semicolon_queried", "a line starting with ';' is a comment and matches no key at all",
     "ret=5 err=0 buf=\"ERROR\"", nullptr},
    {"comment_hash_queried", "a line starting with '#' is a comment and matches no key at all",
     "ret=5 err=0 buf=\"ERROR\"", nullptr},
    {"path_bare_in_windir", "a bare name is relative to the current directory; there is no Windows directory",
     "ret=5 err=2 buf=\"ERROR\"", nullptr},
    {"path_bare_in_cwd_only", "a bare name is relative to the current directory",
     "ret=1 err=0 buf=\"1\"", nullptr},
    {"enc_utf8_nobom", "a file without BOM that is valid UTF-8 is read as UTF-8",
     "ret=8 err=0 buf=\"Fran\\u00E7ais\"", nullptr},
    // ---- writes: the rest of the file keeps its bytes (Wine rewrites it in a normal form) ----
    {"w_layout", "layout kept: comments, blank lines, blanks around '=' and quotes stay",
     "ret=1 file=changed mtime=changed bytes=\"; QVR languages\\r\\n\\r\\n[main]\\r\\n  NumberLangs = 2   "
     "; two\\r\\nDefaultLanguage = 1\\r\\n\\r\\n[Lang000]\\r\\nNAME = \\\"English\\\" // en\\r\\n   \\r\\n\""
     " | reread ret=1 err=0 buf=\"1\"",
     nullptr},
    {"w_lf", "LF line ends kept",
     "ret=1 file=changed mtime=changed bytes=\"[main]\\nNumberLangs=2\\nDefaultLanguage=1\\n[Lang000]\\n"
     "NAME=English\\nID=1033\\nACP=1252\\n\" | reread ret=1 err=0 buf=\"1\"",
     nullptr},
    {"w_cr", "CR line ends kept",
     "ret=1 file=changed mtime=changed bytes=\"[main]\\rNumberLangs=2\\rDefaultLanguage=1\\r[Lang000]\\r"
     "NAME=English\\rID=1033\\rACP=1252\\r\" | reread ret=1 err=0 buf=\"1\"",
     nullptr},
    {"w_no_final_eol", "no line end is added at the end of the file",
     "ret=1 file=changed mtime=changed bytes=\"[main]\\r\\nNumberLangs=2\\r\\nDefaultLanguage=1\" | reread "
     "ret=1 err=0 buf=\"1\"",
     nullptr},
    {"w_key_absent", "the new key goes after the section's last key; the blank line stays",
     "ret=1 file=changed mtime=changed bytes=\"[main]\\r\\nNumberLangs=2\\r\\nDefaultLanguage=1\\r\\n\\r\\n"
     "[Lang000]\\r\\nNAME=English\\r\\n\" | reread ret=1 err=0 buf=\"1\"",
     nullptr},
    {"w_noeq_line", "a line without '=' is not the key: a new key line goes after the header, the old line stays",
     "ret=1 file=changed mtime=changed bytes=\"[main]\\r\\nDefaultLanguage=1\\r\\nDefaultLanguage\\r\\n\" | "
     "reread ret=1 err=0 buf=\"1\"",
     nullptr},
    {"w_section_padded", "the header keeps its blanks",
     "ret=1 file=changed mtime=changed bytes=\"[ main ]\\r\\nDefaultLanguage=1\\r\\n\" | reread ret=1 err=0 "
     "buf=\"1\"",
     nullptr},
    {"w_header_comment", "the text after the header's ']' stays",
     "ret=1 file=changed mtime=changed bytes=\"[main] ; settings\\r\\nDefaultLanguage=1\\r\\n\" | reread "
     "ret=1 err=0 buf=\"1\"",
     nullptr},
    {"w_value_leading_spaces", "the value is written as given (reading trims it)",
     "ret=1 file=changed mtime=changed bytes=\"[main]\\r\\nDefaultLanguage=  7  \\r\\n\" | reread ret=1 err=0 "
     "buf=\"7\"",
     nullptr},
    // ---- writes: encodings and paths ----
    {"w_ansi_nonascii_value", "an ASCII-only file is valid UTF-8, so the value is written in UTF-8",
     "ret=1 file=changed mtime=changed bytes=\"[main]\\r\\nDefaultLanguage=\\xC3\\xA4\\xE6\\x97\\xA5\\r\\n\" | "
     "reread ret=2 err=0 buf=\"\\u00E4\\u65E5\"",
     nullptr},
    {"w_readonly_chmod", "a file without write permission bits is refused, also for root (as Wine as uid 65534)",
     "ret=0 err=5 file=unchanged mtime=same | reread ret=1 err=0 buf=\"0\"", nullptr},
    {"w_readonly_attr", "the read-only attribute is the missing write bits here; refused also for root",
     "ret=0 err=5 file=unchanged mtime=same | reread ret=1 err=0 buf=\"0\"", nullptr},
    {"w_readonly_dir", "the new file is renamed into the directory, which must be writable (root may write it)",
     "",
     "ret=0 err=5 file=unchanged mtime=same | reread ret=1 err=0 buf=\"0\""},
    {"w_file_absent", "a write never creates a file",
     "ret=0 err=2 file=absent | reread ret=5 err=2 buf=\"ERROR\"", nullptr},
    {"w_bare_name_new", "a bare name means the current directory, and no file is created there",
     "ret=0 err=2 file=absent in_cwd=no in_windir=no | reread ret=5 err=2 buf=\"ERROR\"", nullptr},
    {"w_bare_name_in_windir", "a bare name means the current directory: no file is created there, the other is untouched",
     "ret=0 err=2 file=unchanged mtime=same in_cwd=no in_windir=yes | reread ret=5 err=2 buf=\"ERROR\"", nullptr},
    {"w_bare_name_in_cwd_only", "a bare name means the file in the current directory",
     "ret=1 file=changed mtime=changed bytes=\"[main]\\r\\nNumberLangs=2\\r\\nDefaultLanguage=1\\r\\n"
     "[Lang000]\\r\\nNAME=English\\r\\nID=1033\\r\\nACP=1252\\r\\n\" in_cwd=yes in_windir=no | reread ret=1 "
     "err=0 buf=\"1\"",
     nullptr},
};

// ---- the probe's formats ---------------------------------------------------------

struct Field {
    WString text;
    // Set for <NULL> only. RunWrite passes a null pointer for such a value, but a pointer to an
    // empty string for <EMPTY>; the flag is not looked at for section and key.
    bool null = false;
};

// cases.tsv fields: \t \\ \uXXXX, <EMPTY>, <NULL>.
Field Unescape(const std::string &f) {
    Field out;
    if (f == "<NULL>") {
        out.null = true;
        return out;
    }
    if (f == "<EMPTY>") return out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] == '\\' && i + 1 < f.size()) {
            char n = f[i + 1];
            if (n == 't') {
                out.text += u'\t';
                ++i;
                continue;
            }
            if (n == '\\') {
                out.text += u'\\';
                ++i;
                continue;
            }
            if (n == 'u' && i + 5 < f.size()) {
                out.text += static_cast<char16_t>(std::stoul(f.substr(i + 2, 4), nullptr, 16));
                // Five characters are skipped here and the loop's own ++i passes the sixth.
                i += 5;
                continue;
            }
        }
        // Ordinary characters land here, and so does a backslash that starts no known escape. The
        // step through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE4
        // becomes U+00E4, not U+FFE4.
        out.text += static_cast<char16_t>(static_cast<unsigned char>(f[i]));
    }
    return out;
}

struct Case {
    // `op` picks the test that runs the case: R is a read, W a write followed by a read, and C a
    // read before and after the file is rewritten. `prep` tells Prepare where the file lies and
    // how its path is spelled.
    std::string name, op, prep;
    Field section, key, value;
};

std::string DataDir() { return qvrtest::SourceDir() + "/tests/posix/data/ini-probe"; }

std::vector<Case> LoadCases() {
    std::ifstream in(DataDir() + "/cases.tsv", std::ios::binary);
    std::vector<Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        size_t start = 0;
        // Splits by hand so that empty fields count, also at the end of the row: "a", tab, tab
        // gives "a", "" and "".
        for (;;) {
            size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        // A row needs seven columns although only the first six are used. Throwing here stops a
        // damaged table from silently shifting fields.
        if (f.size() < 7) throw std::runtime_error("bad row in cases.tsv: " + line);
        cases.push_back({f[0], f[1], f[2], Unescape(f[3]), Unescape(f[4]), Unescape(f[5])});
    }
    return cases;
}

// Case name -> observed text (everything after "name | summary | ").
std::map<std::string, std::string> LoadObserved() {
    std::ifstream in(DataDir() + "/observed-wine-8.0.txt", std::ios::binary);
    std::map<std::string, std::string> observed;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t a = line.find(" | ");
        // Only the first two separators split the line, because the observation may contain more
        // of them: "n | s | ret=0 | reread ret=1" gives the name "n" and the text "ret=0 | reread
        // ret=1".
        size_t b = a == std::string::npos ? a : line.find(" | ", a + 3);
        if (b == std::string::npos) throw std::runtime_error("bad observed line: " + line);
        observed[line.substr(0, a)] = line.substr(b + 3);
    }
    return observed;
}

// A quoted text of the probe's output: \\ \" \r \n \t \uXXXX (wide) or \xHH
// (bytes). Parsing starts at `pos` (the opening quote) and ends after the
// closing one.
std::u32string ParseQuoted(const std::string &s, size_t &pos) {
    if (pos >= s.size() || s[pos] != '"') throw std::runtime_error("quote expected in: " + s);
    std::u32string out;
    ++pos;
    while (pos < s.size() && s[pos] != '"') {
        char c = s[pos++];
        if (c != '\\') {
            out += static_cast<char32_t>(static_cast<unsigned char>(c));
            continue;
        }
        // at() throws if the text ends right after a backslash.
        char n = s.at(pos++);
        switch (n) {
            case 'r': out += U'\r'; break;
            case 'n': out += U'\n'; break;
            case 't': out += U'\t'; break;
            // The digits are read from `pos`, which already stands behind the 'u', and are then
            // skipped.
            case 'u': out += static_cast<char32_t>(std::stoul(s.substr(pos, 4), nullptr, 16)); pos += 4; break;
            case 'x': out += static_cast<char32_t>(std::stoul(s.substr(pos, 2), nullptr, 16)); pos += 2; break;
            // Covers the escaped backslash and the escaped quote, which stand for themselves. The
            // loop condition therefore never takes an escaped quote for the closing one.
            default: out += static_cast<char32_t>(static_cast<unsigned char>(n)); break;
        }
    }
    ++pos;
    return out;
}

// "ret=N err=E buf=<text>" where <text> is "..." or lenN:"head...tail".
struct ExpectedRead {
    uint32_t ret = 0;
    // True means `text` holds the full answer; false means only `length`, `head` and `tail` are
    // set.
    bool whole = true;
    WString text;          // whole text
    size_t length = 0;     // otherwise: its length,
    WString head, tail;    // first and last 12 units
};

// Narrows each element to one UTF-16 unit. Nothing is lost, since ParseQuoted yields at most four
// hex digits per element.
WString ToWide(const std::u32string &s) { return WString(s.begin(), s.end()); }

ExpectedRead ParseRead(const std::string &s) {
    ExpectedRead e;
    size_t r = s.find("ret=");
    size_t b = s.find("buf=");
    if (r == std::string::npos || b == std::string::npos) throw std::runtime_error("no read in: " + s);
    // stoul stops at the first character that is no digit, so the rest of the line does no harm.
    e.ret = static_cast<uint32_t>(std::stoul(s.substr(r + 4)));
    size_t pos = b + 4;
    // The short form for long values: len255:"012345678901...345678901234" gives length 255, head
    // "012345678901" and tail "345678901234".
    if (s.compare(pos, 3, "len") == 0) {
        e.whole = false;
        size_t colon = s.find(':', pos);
        e.length = std::stoul(s.substr(pos + 3, colon - pos - 3));
        pos = colon + 1;
        std::u32string both = ParseQuoted(s, pos);
        // The three dots stand for the part left out, so the tail begins three elements after
        // them.
        size_t dots = both.find(U"...");
        e.head = ToWide(both.substr(0, dots));
        e.tail = ToWide(both.substr(dots + 3));
    } else {
        e.text = ToWide(ParseQuoted(s, pos));
    }
    return e;
}

void ExpectRead(const ExpectedRead &e, const ReadResult &got, const std::string &what) {
    EXPECT_EQ(got.ret, e.ret) << what;
    if (e.whole) {
        EXPECT_EQ(got.text, e.text) << what << ": got \"" << initest::Show(got.text) << "\"";
    } else {
        // The middle of a long value is not recorded, so its length and both ends have to do.
        EXPECT_EQ(got.text.size(), e.length) << what;
        EXPECT_EQ(got.text.substr(0, e.head.size()), e.head) << what;
        // The size is tested first, because the subtraction would wrap around for a text shorter
        // than the tail.
        EXPECT_TRUE(got.text.size() >= e.tail.size() &&
                    got.text.substr(got.text.size() - e.tail.size()) == e.tail)
            << what << ": got \"" << initest::Show(got.text) << "\"";
    }
}

// A write's observation: "ret=N [err=E] file=S [mtime=M] [bytes="..."]
// [utf16="..."] [in_cwd=X in_windir=Y] | reread <read>".
struct ExpectedWrite {
    int ret = 0;
    // Left empty when the observation lacks the token; RunWrite then skips the checks on mtime and
    // on the two directories.
    std::string file, mtime, inCwd, inWindir;
    // Kept apart from `bytes`, because a file recorded as empty also has an empty string there.
    bool hasBytes = false;
    std::string bytes;
    ExpectedRead reread;
};

// Returns the value of one "name=value" token, or an empty string if there is none. The blank in
// front keeps a name from matching the end of a longer one; only a token at the very start has no
// blank, hence the second test. "ret=1 file=changed" asked for "file" gives "changed". Values end
// at the next blank, so quoted ones need ParseQuoted.
std::string Token(const std::string &s, const std::string &name) {
    size_t p = s.find(" " + name + "=");
    if (p == std::string::npos) {
        if (s.compare(0, name.size() + 1, name + "=") != 0) return std::string();
        p = 0;
    } else {
        p += 1;
    }
    p += name.size() + 1;
    // For the last token find() gives npos; the count is then far too large and substr stops at
    // the end of the string.
    return s.substr(p, s.find(' ', p) - p);
}

ExpectedWrite ParseWrite(const std::string &s) {
    // The last separator is taken, so that the same characters inside the recorded file bytes
    // would not split the text too early.
    size_t split = s.rfind(" | reread ");
    if (split == std::string::npos) throw std::runtime_error("no reread in: " + s);
    std::string head = s.substr(0, split);
    ExpectedWrite e;
    // stoi throws on an empty token, so an observation without "ret=" stops the test instead of
    // passing as 0.
    e.ret = std::stoi(Token(head, "ret"));
    e.file = Token(head, "file");
    e.mtime = Token(head, "mtime");
    e.inCwd = Token(head, "in_cwd");
    e.inWindir = Token(head, "in_windir");
    size_t b = head.find(" bytes=");
    if (b != std::string::npos) {
        // 7 is the length of " bytes=", which puts `pos` on the opening quote.
        size_t pos = b + 7;
        std::u32string bytes = ParseQuoted(head, pos);
        e.hasBytes = true;
        // Each element came from a plain character or an \xHH escape and is one byte of the file.
        for (char32_t c : bytes) e.bytes += static_cast<char>(c);
    }
    e.reread = ParseRead(s.substr(split + 10));
    return e;
}

// ---- laying out one case ------------------------------------------------------------

// The case's directory: the current directory of the call, with sub/, rodir/
// and windows/ (where a Windows build would look for bare names).
struct Layout {
    // `file` is the bare name, `path` is what the calls get, and `dumpPath` is the place whose
    // state is compared before and after. The last two differ for relative names, and `dumpPath`
    // stays empty when the path is empty or names a directory.
    std::string work, windir, file, path, dumpPath;
};

Layout Prepare(const qvrtest::TempDir &dir, const Case &c) {
    Layout l;
    l.work = dir.Root();
    l.windir = l.work + "/windows";
    initest::MakeDir(l.work + "/sub");
    initest::MakeDir(l.work + "/rodir");
    initest::MakeDir(l.windir);
    l.file = c.name + ".ini";
    // Read only if the file gets placed below, so cases about an absent file need no corpus file.
    std::string corpus = DataDir() + "/corpus/" + l.file;
    const std::string &p = c.prep;
    std::string placed;
    if (p == "file" || p == "ro_attr" || p == "ro_chmod" || p == "dotrel" || p == "fwdslash" || p == "cwd_bare")
        placed = l.work + "/" + l.file;
    else if (p == "ro_dir")
        placed = l.work + "/rodir/" + l.file;
    else if (p == "subrel")
        placed = l.work + "/sub/" + l.file;
    else if (p == "windir_bare")
        placed = l.windir + "/" + l.file;
    else if (p != "missing" && p != "missingdir" && p != "emptypath" && p != "dirpath" && p != "windir_bare_new")
        throw std::runtime_error("unknown prep " + p);
    // An empty `placed` means the case wants no file to be there.
    if (!placed.empty()) {
        qvrtest::WriteFile(placed, qvrtest::ReadFile(corpus));
        // With the time set back, a write made right after this shows as a changed time even if
        // the clock is coarse.
        initest::SetOldMtime(placed);
    }
    // The write bits go only after the content is written; the other way round a user other than
    // root could not fill the file.
    if (p == "ro_attr" || p == "ro_chmod") chmod(placed.c_str(), 0444);
    // Closed in every case, not only for ro_dir, and only after the file was placed in it.
    chmod((l.work + "/rodir").c_str(), 0555);

    // Path and observed place differ on purpose: the call gets the bare name, while the file
    // watched is the one in windows/, which must stay untouched.
    if (p == "windir_bare" || p == "windir_bare_new") {
        l.path = l.file;
        l.dumpPath = l.windir + "/" + l.file;
    } else if (p == "cwd_bare") {
        l.path = l.file;
        l.dumpPath = l.work + "/" + l.file;
    } else if (p == "dotrel") {
        l.path = "./" + l.file;
        l.dumpPath = l.work + "/" + l.file;
    } else if (p == "subrel") {
        l.path = "sub/" + l.file;
        l.dumpPath = l.work + "/sub/" + l.file;
    } else if (p == "emptypath") {
        l.path = "";
    } else if (p == "dirpath") {
        // The path is an existing directory. There is no file to compare, so RunWrite reports
        // "absent".
        l.path = l.work;
    } else if (p == "missingdir") {
        l.path = l.work + "/nodir/" + l.file;
        l.dumpPath = l.path;
    } else if (p == "ro_dir") {
        l.path = l.work + "/rodir/" + l.file;
        l.dumpPath = l.path;
    } else {  // file, missing, ro_chmod, ro_attr, fwdslash
        l.path = l.work + "/" + l.file;
        l.dumpPath = l.path;
    }
    return l;
}

// Relative paths resolve only if the caller has made `l.work` the current directory first.
ReadResult ReadCase(const Layout &l, const Case &c) {
    return initest::Get(initest::U(l.path), c.section.text, c.key.text);
}

void RunWrite(const Case &c, const Layout &l, const std::string &expectedText) {
    SCOPED_TRACE("case " + c.name + ": expected " + expectedText);
    ExpectedWrite e = ParseWrite(expectedText);
    // The state before the call has to be taken first, since bytes, time and inode are compared
    // with it afterwards.
    bool had = !l.dumpPath.empty() && qvrtest::FileExists(l.dumpPath);
    std::string before = had ? qvrtest::ReadFile(l.dumpPath) : std::string();
    FileState sBefore = had ? initest::StateOf(l.dumpPath) : FileState();

    // A null value reaches the function as a null pointer, which is a different request from
    // writing an empty value.
    int ret = PlatIniWrite(initest::U(l.path).c_str(), c.section.text.c_str(), c.key.text.c_str(),
                           c.value.null ? nullptr : c.value.text.c_str());

    bool has = !l.dumpPath.empty() && qvrtest::FileExists(l.dumpPath);
    std::string after = has ? qvrtest::ReadFile(l.dumpPath) : std::string();
    FileState sAfter = has ? initest::StateOf(l.dumpPath) : FileState();
    // "unchanged" speaks of the bytes alone. A file rewritten with equal bytes still counts as
    // unchanged here and is told apart by its time and inode below.
    std::string file = !had && !has ? "absent"
                       : !had       ? "created"
                       : !has       ? "deleted"
                       : before == after ? "unchanged"
                                         : "changed";
    EXPECT_EQ(ret, e.ret) << c.name;
    EXPECT_EQ(file, e.file) << c.name;
    // Times can be compared only if the file was there both before and after.
    if (had && has && !e.mtime.empty()) {
        EXPECT_EQ(initest::SameMtime(sBefore, sAfter) ? "same" : "changed", e.mtime) << c.name;
        if (e.mtime == "same") {
            // A kept time alone could belong to a replaced file that was given the old time back;
            // the same inode shows that it is still the old file.
            EXPECT_EQ(sBefore.ino, sAfter.ino) << c.name << ": file replaced";
        }
    }
    if (e.hasBytes && has) {
        // Both sides go through Show, so that a difference in line ends or bytes can be read in
        // the failure message.
        EXPECT_EQ(initest::Show(after), initest::Show(e.bytes)) << c.name;
    }
    if (!e.inCwd.empty()) {
        // Tells where a bare name led: the file must be in the current directory, in windows/, in
        // both or in neither, as recorded.
        EXPECT_EQ(qvrtest::FileExists(l.work + "/" + l.file) ? "yes" : "no", e.inCwd) << c.name;
        EXPECT_EQ(qvrtest::FileExists(l.windir + "/" + l.file) ? "yes" : "no", e.inWindir) << c.name;
    }
    // The value is read back through the same path as the write, so a write that went to some
    // other file shows up here.
    ExpectRead(e.reread, ReadCase(l, c), c.name + " (reread)");
}

void RunRereadAfterRewrite(const Case &c, const Layout &l, const std::string &expectedText) {
    // "first <read> | file rewritten to "..." | second <read>"
    size_t second = expectedText.rfind(" | second ");
    ASSERT_NE(second, std::string::npos) << c.name;
    ExpectRead(ParseRead(expectedText.substr(0, expectedText.find(" | "))), ReadCase(l, c), c.name + " (first)");
    // The file is replaced behind the layer's back, without PlatIniWrite, so an answer remembered
    // from the first read would come out as the old value.
    qvrtest::WriteFile(l.dumpPath, "[main]\r\nDefaultLanguage=" + qvrtest::ToUtf8(c.value.text) + "\r\n");
    ExpectRead(ParseRead(expectedText.substr(second + 10)), ReadCase(l, c), c.name + " (second)");
}

const OurAnswer *FindOurAnswer(const std::string &name) {
    for (const OurAnswer &a : kOurAnswers)
        if (name == a.name) return &a;
    return nullptr;
}

class IniCorpus : public ::testing::Test {
  protected:
    void SetUp() override {
        cases_ = LoadCases();
        observed_ = LoadObserved();
        // A stream that cannot be opened yields no rows and no error. Without this check the loops
        // over the cases would pass with nothing tested.
        ASSERT_FALSE(cases_.empty()) << "no cases under " << DataDir();
    }
    // The answer this layer must give for case `c`: Wine's unless listed.
    std::string Expected(const Case &c) const {
        const OurAnswer *a = FindOurAnswer(c.name);
        // Comes before the test of `answer`, because it replaces that one for ordinary users. For
        // w_readonly_dir, whose `answer` is empty, a user with uid 1000 gets the refusal with
        // ret=0, while root falls through to the Wine observation.
        if (a != nullptr && a->asNonRoot != nullptr && geteuid() != 0) return a->asNonRoot;
        if (a != nullptr && a->answer[0] != 0) return a->answer;
        auto it = observed_.find(c.name);
        // A case without an observation gives an empty text, on which the parsers throw, so it
        // cannot pass unnoticed.
        return it == observed_.end() ? std::string() : it->second;
    }
    std::vector<Case> cases_;
    std::map<std::string, std::string> observed_;
};

// Keeps the three tables in step. A case renamed in cases.tsv would otherwise leave an exception
// that applies to nothing.
TEST_F(IniCorpus, EveryCaseHasAnObservationAndEveryExceptionACase) {
    for (const Case &c : cases_) EXPECT_EQ(observed_.count(c.name), 1u) << "no observation for " << c.name;
    for (const OurAnswer &a : kOurAnswers) {
        bool known = false;
        for (const Case &c : cases_) known = known || c.name == a.name;
        EXPECT_TRUE(known) << "exception for unknown case " << a.name;
        EXPECT_NE(a.reason[0], 0) << a.name;
    }
}

TEST_F(IniCorpus, ReadsAnswerAsWineExceptWhereListed) {
    for (const Case &c : cases_) {
        if (c.op != "R") continue;
        // Each case gets its own directory, so no file or permission is carried over to the next
        // one.
        qvrtest::TempDir dir;
        Layout l = Prepare(dir, c);
        // Declared after `dir` and therefore destroyed before it, so the old current directory is
        // back before the temporary one goes.
        initest::ScopedCwd cwd(l.work);
        std::string expected = Expected(c);
        // Names the case and the full expected line in every failure below, since one test runs
        // through all the cases.
        SCOPED_TRACE("case " + c.name + ": expected " + expected);
        ExpectRead(ParseRead(expected), ReadCase(l, c), c.name);
    }
}

TEST_F(IniCorpus, RereadAfterRewriteSeesTheNewFile) {
    for (const Case &c : cases_) {
        if (c.op != "C") continue;
        qvrtest::TempDir dir;
        Layout l = Prepare(dir, c);
        initest::ScopedCwd cwd(l.work);
        RunRereadAfterRewrite(c, l, Expected(c));
    }
}

TEST_F(IniCorpus, WritesAnswerAsWineExceptWhereListed) {
    for (const Case &c : cases_) {
        if (c.op != "W") continue;
        qvrtest::TempDir dir;
        Layout l = Prepare(dir, c);
        initest::ScopedCwd cwd(l.work);
        // Expected() looks at the effective user, so the same case may have to succeed for root
        // and be refused for others.
        RunWrite(c, l, Expected(c));
    }
}

}  // namespace
