#include "po_io.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gettext-po.h>
#include <map>
#include <optional>
#include <set>

#include "diag.h"
#include "fileio.h"
#include "mlg_text.h"
#include "os.h"
#include "placeholders.h"
#include "plural_texts.h"
#include "QVRlangW_plural.h"

namespace mlgtool {

namespace {

// libgettextpo reports through a handler that gets no pointer of ours, and
// a fatal report must not return. So the handler writes into the session of
// the call under way (warnings go out at once, errors are collected), and a
// fatal report jumps back to where the call began; the caller then throws the
// collected errors as one ToolError, and the owners of temporary files remove
// them as it passes. Between the jump and its target lie only the frames of
// libgettextpo and frames of ours that hold no object with a destructor.
struct PoProblem {
    std::string file;
    size_t line = 0;
    std::string text;
};

struct PoSession {
    explicit PoSession(Diagnostics &diagnostics) : diagnostics(diagnostics) {}
    Diagnostics &diagnostics;
    std::vector<PoProblem> errors;
    std::jmp_buf fatal;
};

PoSession *g_session = nullptr;

PoProblem Problem(const char *filename, size_t lineno, const std::string &text) {
    PoProblem p;
    if (filename) {
        p.file = filename;
        if (lineno != static_cast<size_t>(-1)) p.line = lineno;
    }
    p.text = text;
    while (!p.text.empty() && p.text.back() == '\n') p.text.pop_back();
    return p;
}

// libgettextpo's warning that "utf8" (or "UTF8") is not the portable name
// of UTF-8: the file is read as UTF-8 all the same, so it says nothing.
bool AboutUtf8Alias(const std::string &text) {
    if (text.compare(0, 9, "Charset \"") != 0) return false;
    std::string name = text.substr(9, text.find('"', 9) - 9);
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "utf8";
}

// Takes one report into the session; true when the call must not go on.
bool Record(int severity, const char *filename, size_t lineno, const std::string &text) noexcept {
    try {
        PoProblem p = Problem(filename, lineno, text);
        if (severity == PO_SEVERITY_WARNING) {
            if (!AboutUtf8Alias(p.text)) g_session->diagnostics.Warn(p.file, p.line, p.text);
            return false;
        }
        g_session->errors.push_back(std::move(p));
        return severity == PO_SEVERITY_FATAL_ERROR;
    } catch (...) {
        return true;  // out of memory: stop the call; the caller reports it
    }
}

bool RecordPair(int severity, const char *f1, size_t l1, const char *t1, const char *f2, size_t l2,
                const char *t2) noexcept {
    try {
        PoProblem second = Problem(f2, l2, t2 ? t2 : "");
        return Record(severity, f1, l1,
                      std::string(t1 ? t1 : "") + " (see " + Where(second.file, second.line) + second.text + ")");
    } catch (...) {
        return true;
    }
}

void OnPoError(int severity, po_message_t, const char *filename, size_t lineno, size_t, int, const char *text) {
    if (Record(severity, filename, lineno, text ? text : "")) std::longjmp(g_session->fatal, 1);
}

void OnPoError2(int severity, po_message_t, const char *f1, size_t l1, size_t, int, const char *t1, po_message_t,
                const char *f2, size_t l2, size_t, int, const char *t2) {
    if (RecordPair(severity, f1, l1, t1, f2, l2, t2)) std::longjmp(g_session->fatal, 1);
}

const struct po_xerror_handler kHandler = {OnPoError, OnPoError2};

// Runs `call`, a libgettextpo call given kHandler, in `session`. False when a
// fatal report cut it short.
template <typename Call>
bool RunPoCall(PoSession &session, Call call) {
    PoSession *const outer = g_session;
    g_session = &session;
    if (setjmp(session.fatal) != 0) {
        g_session = outer;
        return false;
    }
    call();
    g_session = outer;
    return true;
}

// The collected errors as one ToolError: the first names the place, the
// others follow on lines of their own.
void ThrowCollected(PoSession &session, const std::string &file) {
    if (session.errors.empty()) return;
    std::vector<PoProblem> errors;
    errors.swap(session.errors);
    std::string message = errors[0].text;
    for (size_t i = 1; i < errors.size(); ++i)
        message += "\n" + FormatMessage(errors[i].file, errors[i].line, "error", errors[i].text);
    throw ToolError(errors[0].file.empty() ? file : errors[0].file, errors[0].line, message);
}

// A temporary file for libgettextpo to write: beside `near`, or in the
// system's temporary directory for standard output.
std::string TempPattern(const std::string &near) {
    const size_t name = FileNameStart(near);
    const std::string dir = near == "-" ? TemporaryDirectory() : name == 0 ? std::string() : near.substr(0, name);
    return dir + ".mlgtool-po.XXXXXX";
}

// One message of an export, as given to libgettextpo.
struct PoEntry {
    std::optional<std::string> context;
    std::string id, str;
    std::string note;                    // extracted comment, "" for none
    long number = -1;                    // the "id:" reference, -1 for none (the header)
    const char *format = nullptr;        // a format flag, set
    bool noCFormat = false;              // no-c-format
    bool fuzzy = false;
    std::optional<std::string> previous;  // #| msgid
    // A plural text: msgid_plural, and msgstr[0], msgstr[1], ... in `strs`.
    std::optional<std::string> idPlural;
    std::vector<std::string> strs;
};

std::string TrimLineEnds(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// The extracted comments of `m`. libgettextpo joins them into a string of
// its own allocation each time, and hands out its "" where there are none,
// which is not to be freed.
std::string ExtractedComments(po_message_t m) {
    const char *joined = po_message_extracted_comments(m);
    std::string s = joined ? joined : "";
    if (joined && *joined) std::free(const_cast<char *>(joined));
    return s;
}

// Whether `m` has the msgid_plural and msgstr (or msgstr[N]) of `e`.
bool SameStrings(po_message_t m, const PoEntry &e) {
    const char *plural = po_message_msgid_plural(m);
    if ((plural != nullptr) != e.idPlural.has_value()) return false;
    if (!plural) return e.str == po_message_msgstr(m);
    if (*e.idPlural != plural) return false;
    for (size_t i = 0; i <= e.strs.size(); ++i) {
        const char *str = po_message_msgstr_plural(m, static_cast<int>(i));
        if (i == e.strs.size()) return str == nullptr;
        if (!str || e.strs[i] != str) return false;
    }
    return true;
}

// A read file's entries, in its order, without the header and obsolete
// entries, each with the line it starts on: `lines` (PoEntryLines of the
// file's text) when it has one line for every message, else 0.
struct PoMessage {
    po_message_t message;
    size_t line;
};
std::vector<PoMessage> EntriesOf(const PoFile &po, const std::vector<size_t> &lines) {
    po_message_iterator_t it = po_message_iterator(po.get(), nullptr);
    std::vector<po_message_t> messages;
    for (po_message_t m; (m = po_next_message(it)) != nullptr;) messages.push_back(m);
    po_message_iterator_free(it);  // the messages belong to the file
    const bool linesKnown = lines.size() == messages.size();
    std::vector<PoMessage> entries;
    entries.reserve(messages.size());
    for (size_t index = 0; index < messages.size(); ++index) {
        po_message_t m = messages[index];
        const char *msgid = po_message_msgid(m);
        if (!po_message_msgctxt(m) && msgid && !*msgid) continue;  // the header
        if (po_message_is_obsolete(m)) continue;
        entries.push_back({m, linesKnown ? lines[index] : 0});
    }
    return entries;
}

// Whether `file` holds exactly `entries`, in order (the header first).
bool SameEntries(const PoFile &file, const std::vector<PoEntry> &entries) {
    po_message_iterator_t it = po_message_iterator(file.get(), nullptr);
    size_t i = 0;
    bool same = true;
    for (po_message_t m; same && (m = po_next_message(it)) != nullptr; ++i) {
        if (i >= entries.size()) {
            same = false;
            break;
        }
        const PoEntry &e = entries[i];
        const char *ctxt = po_message_msgctxt(m);
        const char *prev = po_message_prev_msgid(m);
        po_filepos_t pos = po_message_filepos(m, 0);
        same = (ctxt != nullptr) == e.context.has_value() && (!ctxt || *e.context == ctxt) &&
               e.id == po_message_msgid(m) && SameStrings(m, e) &&
               TrimLineEnds(ExtractedComments(m)) == TrimLineEnds(e.note) &&
               (e.number < 0 ? pos == nullptr
                             : pos != nullptr && po_filepos_start_line(pos) == static_cast<size_t>(e.number)) &&
               (!e.format || po_message_is_format(m, e.format)) && (po_message_is_fuzzy(m) != 0) == e.fuzzy &&
               (prev != nullptr) == e.previous.has_value() && (!prev || *e.previous == prev) &&
               !po_message_is_obsolete(m);
    }
    po_message_iterator_free(it);
    return same && i == entries.size();
}

bool StartsWith(const std::string &s, size_t pos, const char *word) {
    const size_t n = std::strlen(word);
    if (s.compare(pos, n, word) != 0) return false;
    const char next = pos + n < s.size() ? s[pos + n] : '\n';
    return next == ' ' || next == '\t' || next == '"';
}

// The text number of an "id:N" reference, or nothing. In a file with CRLF
// line ends libgettextpo keeps the CR of the last reference of a line in
// its name ("id:7\r", no line): that one counts too.
std::optional<uint16_t> IdReference(po_filepos_t pos) {
    const std::string name = po_filepos_file(pos);
    const size_t line = po_filepos_start_line(pos);
    uint16_t n;
    if (name == "id" && line <= 65535) return static_cast<uint16_t>(line);
    if (line == static_cast<size_t>(-1) && name.size() > 4 && name.compare(0, 3, "id:") == 0 && name.back() == '\r' &&
        ParseU16(name.substr(3, name.size() - 4), n))
        return n;
    return std::nullopt;
}

// The number an mlgtool export gave an entry: its "id:N" reference, or a
// msgctxt that is a number. ToolError for two different "id:" references.
std::optional<uint16_t> NumberOf(po_message_t m, const std::string &file, size_t line) {
    std::optional<uint16_t> number;
    po_filepos_t pos;
    for (int i = 0; (pos = po_message_filepos(m, i)) != nullptr; ++i) {
        const std::optional<uint16_t> id = IdReference(pos);
        if (!id) continue;
        const size_t n = *id;
        if (number && *number != n)
            throw ToolError(file, line, "the entry names two texts, id:" + std::to_string(*number) + " and id:" +
                                            std::to_string(n));
        number = static_cast<uint16_t>(n);
    }
    uint16_t n;
    const char *ctxt = po_message_msgctxt(m);
    if (!number && ctxt && ParseU16(ctxt, n)) number = n;
    return number;
}

}  // namespace

PoFile::~PoFile() {
    if (file_) po_file_free(file_);
}

PoFile &PoFile::operator=(PoFile &&other) noexcept {
    if (this != &other) {
        if (file_) po_file_free(file_);
        file_ = other.file_;
        other.file_ = nullptr;
    }
    return *this;
}

PoFile ReadPoFile(const std::string &path, Diagnostics &diagnostics) {
    PoSession session(diagnostics);
    po_file_t read = nullptr;
    const bool finished = RunPoCall(session, [&] { read = po_file_read(path.c_str(), &kHandler); });
    // After a fatal report the half-read file is libgettextpo's to lose.
    PoFile file(finished ? read : nullptr);
    ThrowCollected(session, path);
    if (!file.get()) throw ToolError(path, 0, "libgettextpo could not read the file");
    return file;
}

void WritePoFile(const PoFile &file, const std::string &path, Diagnostics &diagnostics) {
    PoSession session(diagnostics);
    po_file_t written = nullptr;
    po_file_t source = file.get();
    const bool finished = RunPoCall(session, [&] { written = po_file_write(source, path.c_str(), &kHandler); });
    ThrowCollected(session, path);
    if (!finished || !written) throw ToolError(path, 0, "libgettextpo could not write the PO file");
}

std::string LocaleForLanguageId(int32_t id) {
    // Windows' name, in gettext's spelling: "sr-Latn-RS" is sr_RS@latin,
    // "de-DE" de_DE; a sort order ("de-DE_phoneb") is no part of it.
    std::string name = id < 0 ? "" : qvr::LocaleNameOf(static_cast<uint32_t>(id));
    name = name.substr(0, name.find('_'));
    std::vector<std::string> parts;
    for (size_t at = 0; at <= name.size() && !name.empty();) {
        const size_t dash = std::min(name.find('-', at), name.size());
        parts.push_back(name.substr(at, dash - at));
        at = dash + 1;
    }
    if (parts.empty()) return "";
    std::string locale = parts[0], modifier;
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string &p = parts[i];
        if (p.size() == 4 && std::isalpha(static_cast<unsigned char>(p[0]))) {
            modifier = p == "Latn" ? "latin" : p == "Cyrl" ? "cyrillic" : "";
            if (modifier.empty()) locale += "_" + p;
        } else {
            locale += "_" + p;
        }
    }
    return modifier.empty() ? locale : locale + "@" + modifier;
}

std::vector<size_t> PoEntryLines(const std::string &text) {
    std::vector<size_t> lines;
    size_t pendingContext = 0, line = 1;
    for (size_t pos = 0; pos < text.size(); ++line) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        size_t at = pos;
        if (text.compare(at, 3, "#~ ") == 0) at += 3;
        if (StartsWith(text, at, "msgctxt")) {
            if (!pendingContext) pendingContext = line;
        } else if (StartsWith(text, at, "msgid")) {
            lines.push_back(pendingContext ? pendingContext : line);
            pendingContext = 0;
        }
        pos = end + 1;
    }
    return lines;
}

namespace {

// Entries per piece of an export (ExportPo).
constexpr size_t kPoPiece = 2000;

// `entries` as libgettextpo writes them, checked by reading them back.
std::string WritePoPiece(const std::vector<PoEntry> &entries, const std::string &path, Diagnostics &diagnostics) {
    std::string bytes;
    TempFile tmp(TempPattern(path), path);
    tmp.Close();  // libgettextpo writes it by its name
    {
        PoFile file(po_file_create());
        po_message_iterator_t it = po_message_iterator(file.get(), nullptr);
        for (const PoEntry &e : entries) {
            po_message_t m = po_message_create();
            if (!e.note.empty()) po_message_set_extracted_comments(m, e.note.c_str());
            if (e.number >= 0) po_message_add_filepos(m, "id", static_cast<size_t>(e.number));
            if (e.context) po_message_set_msgctxt(m, e.context->c_str());
            po_message_set_msgid(m, e.id.c_str());
            if (e.idPlural) {
                po_message_set_msgid_plural(m, e.idPlural->c_str());
                for (size_t i = 0; i < e.strs.size(); ++i)
                    po_message_set_msgstr_plural(m, static_cast<int>(i), e.strs[i].c_str());
            } else {
                po_message_set_msgstr(m, e.str.c_str());
            }
            if (e.format) po_message_set_format(m, e.format, 1);
            if (e.noCFormat) po_message_set_format(m, "c-format", 0);
            if (e.fuzzy) po_message_set_fuzzy(m, 1);
            if (e.previous) po_message_set_prev_msgid(m, e.previous->c_str());
            po_message_insert(it, m);
        }
        po_message_iterator_free(it);
        WritePoFile(file, tmp.Path(), diagnostics);
    }
    bytes = ReadWholeFile(tmp.Path());
    if (bytes.empty() || bytes.back() != '\n' || !SameEntries(ReadPoFile(tmp.Path(), diagnostics), entries))
        throw ToolError(path, 0, "libgettextpo wrote the PO file only in part (is the disk full?); nothing was "
                                 "written");
    return bytes;
}

}  // namespace

void ExportPo(const TextTable &table, const ExportPoSettings &o, const IniConfig *ini, const std::string &path,
              Diagnostics &diagnostics) {
    if (o.position >= table.languages.size())
        throw ToolError(table.file, 0, "no language position " + std::to_string(o.position) + " (the table has " +
                                           std::to_string(table.languages.size()) + ")");
    if (o.reference >= table.languages.size())
        throw ToolError(table.file, 0, "no reference position " + std::to_string(o.reference));
    const TableLanguage &ref = table.languages[o.reference];
    const TableLanguage &lang = table.languages[o.position];

    // Empty translator fields keep `msgfmt -c` quiet without dates, which
    // would make the output differ from run to run.
    std::string header = "Project-Id-Version: " + o.project +
                         "\nPO-Revision-Date: \nLast-Translator: \nLanguage-Team: \n";
    if (ini && o.position < ini->languages.size()) {
        std::string locale = LocaleForLanguageId(ini->languages[o.position].id);
        if (!locale.empty()) header += "Language: " + locale + "\n";
    }
    header += "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: 8bit\n";
    // The plural texts' msgstr[N] follow the language's CLDR categories.
    if (!PluralTextsOf(table).empty())
        header += std::string("Plural-Forms: ") + qvr::PluralFormsFor(PluralIdOfPosition(ini, o.position)) + "\n";
    header += "X-MLG-Position: " + std::to_string(o.position) + "\n";
    header += "X-MLG-Language: " + lang.name + "\n";
    header += "X-MLG-Reference: " + std::to_string(o.reference) + "\n";

    auto carried = [](const ExportUnit &u) {
        for (const auto &f : u.forms)
            if (f && HasNulOrLoneSurrogate(*f)) return false;
        return !HasNulOrLoneSurrogate(u.source) && !(u.target && HasNulOrLoneSurrogate(*u.target)) &&
               !(u.previous && HasNulOrLoneSurrogate(*u.previous)) &&
               !(u.plural && HasNulOrLoneSurrogate(u.sourcePlural));
    };
    // The msgctxt of an entry is the text's context, else its key. Entries
    // that would share msgctxt and msgid get their number as msgctxt
    // instead, so that every entry is one of its own; so does an empty
    // reference text without either, which would be taken for the header.
    auto contextOf = [](const ExportUnit &u) -> std::optional<std::string> {
        if (u.info && u.info->context) return u.info->context;
        return u.info ? u.info->key : std::nullopt;
    };
    std::map<std::pair<std::optional<std::string>, std::string>, size_t> uses;
    uint16_t pluralFirst = 0;
    qvr::PluralCategory pluralCategory;
    ForEachExportUnit(table, o.position, o.reference, [&](ExportUnit &u) {
        if (!carried(u)) {
            diagnostics.Warn(table.file, 0, "text " + std::to_string(u.number) + " holds a zero code unit or an "
                                            "unpaired surrogate, which PO cannot carry; left out");
            return;
        }
        ++uses[{contextOf(u), mlgw::Utf16ToUtf8(u.source)}];
    }, ini);
    for (const ColumnStore::Entry &e : lang.texts.Store().Sorted())
        if (!ref.texts.count(e.number) && !PluralFormOf(table, e.number, &pluralFirst, &pluralCategory))
            diagnostics.Warn(table.file, 0, "text " + std::to_string(e.number) + " of position " +
                                                std::to_string(o.position) + " has no reference text; left out");

    // The file in pieces of some thousand entries, so that libgettextpo
    // holds one piece at a time: each piece written by it, then read back
    // and compared with its entries, since libgettextpo does not report
    // failed writes (a full disk leaves a cut file and no error). Every
    // piece has the header, which says the charset (without it libgettextpo
    // takes the texts for ASCII); the file keeps the first one, and the
    // pieces join with the blank line it puts between entries.
    AtomicFile out(path);
    PoEntry head;
    head.str = header;
    std::vector<PoEntry> entries{head};
    bool first = true;
    auto flush = [&] {
        if (entries.size() == 1 && !first) return;
        const std::string piece = WritePoPiece(entries, path, diagnostics);
        const size_t body = first ? 0 : piece.find("\n\n");
        if (body == std::string::npos)
            throw ToolError(path, 0, "libgettextpo wrote a piece of the PO file without its entries");
        out.Write(first ? std::string_view(piece) : std::string_view(piece).substr(body + 1));
        entries.assign(1, head);
        first = false;
    };
    ForEachExportUnit(table, o.position, o.reference, [&](ExportUnit &u) {
        if (!carried(u)) return;
        PoEntry e;
        e.number = u.number;
        e.context = contextOf(u);
        e.id = mlgw::Utf16ToUtf8(u.source);
        if (uses[{e.context, e.id}] > 1 || (!e.context && u.source.empty())) e.context = std::to_string(u.number);
        if (u.target) e.str = mlgw::Utf16ToUtf8(*u.target);
        bool anyForm = false;
        if (u.plural) {
            e.idPlural = mlgw::Utf16ToUtf8(u.sourcePlural);
            for (const auto &f : u.forms) {
                e.strs.push_back(f ? mlgw::Utf16ToUtf8(*f) : std::string());
                anyForm = anyForm || f.has_value();
            }
        }
        if (u.info && u.info->note) e.note = *u.info->note;
        e.format = PoFormatFlag(u.format.format);
        e.noCFormat = !e.format && !FindPlaceholders(u.source, TextFormat::Printf).items.empty();
        e.fuzzy = u.stale && (u.target || anyForm);
        if (e.fuzzy && u.previous) e.previous = mlgw::Utf16ToUtf8(*u.previous);
        entries.push_back(std::move(e));
        if (entries.size() >= kPoPiece) flush();
    }, ini);
    flush();
    out.Commit();
}

namespace {

// What the text of a PO file holds that libgettextpo would read wrongly
// without a word: a zero byte cuts the string it stands in; a file whose
// lines end with CR alone is one long line to it, which holds no entry.
void RefuseUnreadableText(const std::string &text, const std::string &path) {
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        throw ToolError(path, static_cast<size_t>(std::count(text.begin(), text.begin() + zero, '\n')) + 1,
                        "a zero byte, which no PO string can hold (gettext would cut the text there)");
    if (text.find('\r') != std::string::npos && text.find('\n') == std::string::npos)
        throw ToolError(path, 0, "the lines end with CR alone, which gettext reads as one line: convert the line "
                                 "ends to LF or CR LF first");
}

// The gettext format flag of an entry as the source's format column.
std::optional<TextFormat> FormatFlag(po_message_t m) {
    if (po_message_is_format(m, "c-format")) return TextFormat::Printf;
    if (po_message_is_format(m, "python-format")) return TextFormat::Python;
    if (po_message_is_format(m, "python-brace-format")) return TextFormat::Brace;
    if (po_message_is_format(m, "qt-format")) return TextFormat::Numbered;
    return std::nullopt;
}

// A field of the header; "" when there is none.
std::string HeaderField(const std::string &header, const char *name) {
    char *v = po_header_field(header.c_str(), name);
    std::string s = v ? v : "";
    std::free(v);
    return s;
}

// A language tag of a PO header or a locale name, for comparing: lower
// case, '-' as '_', without ".charset" and "@modifier" ("pt_br").
std::string NormalLocale(std::string tag) {
    tag = tag.substr(0, tag.find_first_of(".@"));
    for (char &c : tag) c = c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tag;
}

std::string LanguagePart(const std::string &locale) { return locale.substr(0, locale.find('_')); }

// The positions of `ini` whose language is the PO's `Language`: those of
// the same locale when there are any, else those of the same language.
std::vector<size_t> PositionsOfLanguage(const IniConfig &ini, const std::string &language) {
    std::vector<size_t> exact, same;
    const std::string want = NormalLocale(language);
    for (size_t p = 0; p < ini.languages.size(); ++p) {
        const std::string locale = NormalLocale(LocaleForLanguageId(ini.languages[p].id));
        if (locale.empty()) continue;
        if (locale == want) exact.push_back(p);
        if (LanguagePart(locale) == LanguagePart(want)) same.push_back(p);
    }
    return exact.empty() ? same : exact;
}

// The PO's own project, when its header names one other than the catalog's
// (the base name of the file it goes into): a project name with or without
// a version after it is the catalog's; xgettext's "PACKAGE VERSION" names
// none.
std::optional<std::string> OtherProject(const std::string &project, const std::string &catalog) {
    const size_t start = FileNameStart(catalog);
    std::string base = catalog.substr(start);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    if (project.empty() || project == "PACKAGE VERSION" || project == base ||
        project.compare(0, base.size() + 1, base + " ") == 0)
        return std::nullopt;
    return project;
}

// The units of a PO file and what its header says, read before the table
// they go into (so that the two are not held with libgettextpo's reading at
// once), then put into it.
class PoImport {
  public:
    PoImport(const std::string &path, const ImportPoSettings &o, Diagnostics &diagnostics)
        : path_(path), o_(o), diagnostics_(diagnostics) {}

    PoUnits Read() {
        std::vector<size_t> lines;
        size_t pluralFormsLine = 0;
        {
            const std::string text = ReadInputFile(path_, "PO file");
            RefuseUnreadableText(text, path_);
            lines = PoEntryLines(text);
            pluralFormsLine = LineOfHeaderField(text, "Plural-Forms:");
        }
        const PoFile po = ReadPoFile(path_, diagnostics_);
        // libgettextpo hands out a copy of the header, the caller's to free.
        char *copy = const_cast<char *>(po_file_domain_header(po.get(), nullptr));
        const std::string header = copy ? copy : "";
        std::free(copy);
        CheckCharset(HeaderField(header, "Content-Type"));
        PoUnits read;
        read.path = path_;
        read.position = HeaderField(header, "X-MLG-Position");
        read.reference = HeaderField(header, "X-MLG-Reference");
        read.language = HeaderField(header, "Language");
        read.project = HeaderField(header, "Project-Id-Version");
        read.ours = !read.position.empty();
        byNumber_ = o_.match == "number" || (o_.match == "auto" && read.ours);
        read.units = Units(po, lines);
        read.pluralForms = HeaderField(header, "Plural-Forms");
        read.pluralFormsLine = pluralFormsLine;
        // An expression that does not parse is an error of the file, found
        // before anything is read into; a file without plural translations
        // needs none (a template's "nplurals=INTEGER" is no fault).
        bool pluralTranslations = false;
        for (const IncomingUnit &u : read.units)
            for (const std::string &f : u.forms) pluralTranslations = pluralTranslations || !f.empty();
        if (pluralTranslations) {
            if (read.pluralForms.empty())
                throw ToolError(path_, 0, "the file has translations with plural forms, but its header no "
                                          "Plural-Forms to say which form is which");
            ParsePoPluralForms(read.pluralForms, path_, pluralFormsLine);
        }
        return read;
    }

    PoImportResult Import(const PoUnits &read, TextTable &table) {
        table_ = &table;
        ours_ = read.ours;
        ChoosePosition(read.position, read.language);
        uint16_t ref = 0;
        if (ours_ && ParseU16(read.reference, ref) && ref < table.languages.size()) reference_ = ref;
        ImportSettings settings;
        settings.position = position_;
        settings.reference = reference_;
        settings.useFuzzy = o_.useFuzzy;
        settings.keepStates = o_.keepStates;
        settings.verbose = o_.verbose;
        settings.numbersOnly = o_.match == "number";
        settings.carryFormats = !ours_;
        settings.otherProject = o_.force ? std::nullopt : OtherProject(read.project, table.file);
        if (!read.pluralForms.empty()) {
            std::optional<PoPluralForms> forms;
            try {
                forms = ParsePoPluralForms(read.pluralForms, path_, read.pluralFormsLine);
            } catch (const ToolError &) {
                // Only a file without plural translations gets here (Read
                // refused the others): its plural entries change nothing.
            }
            if (forms) {
                const uint32_t id = PluralIdOfPosition(o_.ini, position_);
                PluralFormMap map = MapPluralForms(*forms, id, path_, read.pluralFormsLine);
                if (!map.disagreement.empty() && AnyPluralUnit(read.units)) {
                    const std::string locale = LocaleForLanguageId(static_cast<int32_t>(id));
                    diagnostics_.Warn(path_, read.pluralFormsLine,
                                      "Plural-Forms \"" + read.pluralForms + "\" differs from CLDR's rule for " +
                                          (locale.empty() ? "language " + std::to_string(id) : locale) + " (\"" +
                                          qvr::PluralFormsFor(id) + "\"): " + map.disagreement);
                }
                settings.formOf = std::move(map.formOf);
            }
        }
        PoImportResult result;
        result.position = position_;
        result.report = ImportUnitsAndNote(table, read.units, settings, path_, diagnostics_);
        return result;
    }

  private:
    static bool AnyPluralUnit(const std::vector<IncomingUnit> &units) {
        for (const IncomingUnit &u : units)
            if (u.plural) return true;
        return false;
    }

    // The line of the header's field `name` ("Plural-Forms:") in the text of
    // a PO file: the first string line that starts with it (the header is
    // the first entry, its fields one string line each as gettext writes
    // them); 0 when none does.
    static size_t LineOfHeaderField(const std::string &text, const char *name) {
        size_t line = 1;
        for (size_t pos = 0; pos < text.size(); ++line) {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string_view l(text.data() + pos, end - pos);
            if (l.compare(0, 7, "msgstr ") == 0) l.remove_prefix(7);
            if (l.size() > 1 && l[0] == '"' && l.substr(1).compare(0, std::strlen(name), name) == 0) return line;
            pos = end + 1;
        }
        return 0;
    }

    void CheckCharset(std::string contentType) const {
        for (char &c : contentType) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const size_t cs = contentType.find("charset=");
        if (cs == std::string::npos) return;
        std::string charset = contentType.substr(cs + 8);
        charset = charset.substr(0, charset.find_first_of("; \t"));
        static const std::set<std::string> utf8 = {"utf-8", "utf8", "charset", "ascii", "us-ascii"};
        if (!utf8.count(charset))
            throw ToolError(path_, 0, "charset \"" + charset + "\": convert it first (msgconv --to-code=UTF-8)");
    }

    // --lang, else X-MLG-Position, else the position of the header's
    // Language in the INI file; --lang and a Language of another language
    // are refused (unless forced).
    void ChoosePosition(const std::string &positionField, const std::string &language) {
        const bool judge = o_.ini && !language.empty();
        const std::vector<size_t> candidates = judge ? PositionsOfLanguage(*o_.ini, language) : std::vector<size_t>{};
        uint16_t p = 0;
        if (o_.position >= 0) {
            position_ = static_cast<size_t>(o_.position);
            RefuseOtherLanguage(language);
        } else if (ours_) {
            if (!ParseU16(positionField, p))
                throw ToolError(path_, 0, "X-MLG-Position \"" + positionField + "\" is no position");
            position_ = p;
        } else if (language.empty()) {
            throw ToolError(path_, 0, "the header has neither X-MLG-Position (the file was not made by mlgtool "
                                      "po-export) nor Language; name the language with --lang");
        } else if (!o_.ini) {
            throw ToolError(path_, 0, "the header's Language is \"" + language + "\": name its position with --lang, "
                                      "or give --ini to find it by the languages' IDs");
        } else if (candidates.size() != 1) {
            throw ToolError(path_, 0, "the header's Language \"" + language + "\" is " +
                                          (candidates.empty() ? std::string("no language")
                                                              : "more than one language (" + JoinPositions(candidates) +
                                                                    ")") +
                                          " of " + o_.ini->file + ": name the position with --lang");
        } else {
            position_ = candidates.front();
        }
        if (position_ >= table_->languages.size())
            throw ToolError(path_, 0, "language position " + std::to_string(position_) + " is not in " +
                                          table_->file + " (" + std::to_string(table_->languages.size()) +
                                          " languages)");
    }

    void RefuseOtherLanguage(const std::string &language) const {
        if (o_.force || !o_.ini || language.empty() || position_ >= o_.ini->languages.size()) return;
        const std::string locale = LocaleForLanguageId(o_.ini->languages[position_].id);
        if (locale.empty() || LanguagePart(NormalLocale(locale)) == LanguagePart(NormalLocale(language))) return;
        throw ToolError(path_, 0, "the header's Language is \"" + language + "\", but position " +
                                      std::to_string(position_) + " (" + o_.ini->languages[position_].name +
                                      ") is " + locale + " by its ID: is it the file of another language? (--force "
                                      "takes it all the same); nothing was changed");
    }

    static std::string JoinPositions(const std::vector<size_t> &positions) {
        std::string s = "positions";
        for (size_t i = 0; i < positions.size(); ++i) s += (i ? ", " : " ") + std::to_string(positions[i]);
        return s;
    }

    std::vector<IncomingUnit> Units(const PoFile &po, const std::vector<size_t> &lines) const {
        std::vector<IncomingUnit> units;
        for (const PoMessage &entry : EntriesOf(po, lines)) {
            po_message_t m = entry.message;
            const size_t line = entry.line;
            const char *ctxt = po_message_msgctxt(m);
            const char *msgid = po_message_msgid(m);
            IncomingUnit u;
            u.line = line;
            if (ctxt) u.context = ctxt;
            u.source = msgid ? msgid : "";
            const char *plural = po_message_msgid_plural(m);
            u.plural = plural != nullptr;
            if (!u.plural) {
                const char *msgstr = po_message_msgstr(m);
                u.target = msgstr ? msgstr : "";
            } else {
                u.sourcePlural = plural;
                for (int i = 0; i < 100; ++i) {
                    const char *form = po_message_msgstr_plural(m, i);
                    if (!form) break;
                    u.forms.push_back(form);
                }
            }
            u.fuzzy = po_message_is_fuzzy(m) != 0;
            if (const char *prev = po_message_prev_msgid(m)) u.previousSource = prev;
            if (byNumber_) u.number = NumberOf(m, path_, line);
            u.format = FormatFlag(m);
            units.push_back(std::move(u));
        }
        return units;
    }

    const std::string &path_;
    const ImportPoSettings &o_;
    Diagnostics &diagnostics_;
    TextTable *table_ = nullptr;
    bool ours_ = false, byNumber_ = false;
    size_t position_ = 0, reference_ = 0;
};

}  // namespace

std::vector<TemplateEntry> ReadPoTemplate(const std::string &path, Diagnostics &diagnostics) {
    std::vector<size_t> lines;
    {
        const std::string text = ReadInputFile(path, "PO template");
        RefuseUnreadableText(text, path);
        lines = PoEntryLines(text);
    }
    const PoFile po = ReadPoFile(path, diagnostics);
    char *copy = const_cast<char *>(po_file_domain_header(po.get(), nullptr));
    const std::string header = copy ? copy : "";
    std::free(copy);
    std::string contentType = HeaderField(header, "Content-Type");
    for (char &c : contentType) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const size_t cs = contentType.find("charset=");
    if (cs != std::string::npos) {
        std::string charset = contentType.substr(cs + 8);
        charset = charset.substr(0, charset.find_first_of("; \t"));
        // A fresh template says "CHARSET" until a translator chooses one.
        static const std::set<std::string> utf8 = {"utf-8", "utf8", "charset", "ascii", "us-ascii"};
        if (!utf8.count(charset))
            throw ToolError(path, 0, "charset \"" + charset + "\": convert it first (msgconv --to-code=UTF-8)");
    }
    std::vector<TemplateEntry> entries;
    for (const PoMessage &entry : EntriesOf(po, lines)) {
        po_message_t m = entry.message;
        const char *ctxt = po_message_msgctxt(m);
        const char *msgid = po_message_msgid(m);
        TemplateEntry e;
        e.line = entry.line;
        if (ctxt) e.context = ctxt;
        e.id = msgid ? msgid : "";
        if (const char *plural = po_message_msgid_plural(m)) e.idPlural = plural;
        e.note = ExtractedComments(m);
        while (!e.note.empty() && e.note.back() == '\n') e.note.pop_back();
        e.format = FormatFlag(m);
        entries.push_back(std::move(e));
    }
    return entries;
}

PoUnits ReadPoUnits(const std::string &poPath, const ImportPoSettings &settings, Diagnostics &diagnostics) {
    return PoImport(poPath, settings, diagnostics).Read();
}

PoImportResult ImportPoUnits(const PoUnits &units, const ImportPoSettings &settings, TextTable &table,
                             Diagnostics &diagnostics) {
    return PoImport(units.path, settings, diagnostics).Import(units, table);
}

PoImportResult ImportPo(const std::string &poPath, const ImportPoSettings &o, TextTable &table,
                        Diagnostics &diagnostics) {
    return ImportPoUnits(ReadPoUnits(poPath, o, diagnostics), o, table, diagnostics);
}

}  // namespace mlgtool
