#include "po_io.h"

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
};

std::string TrimLineEnds(std::string s) {
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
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
               e.id == po_message_msgid(m) && e.str == po_message_msgstr(m) &&
               TrimLineEnds(po_message_extracted_comments(m)) == TrimLineEnds(e.note) &&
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
    static const std::map<int32_t, const char *> table = {
        {1025, "ar_SA"}, {1026, "bg_BG"}, {1027, "ca_ES"}, {1028, "zh_TW"}, {1029, "cs_CZ"}, {1030, "da_DK"},
        {1031, "de_DE"}, {1032, "el_GR"}, {1033, "en_US"}, {1034, "es_ES"}, {1035, "fi_FI"}, {1036, "fr_FR"},
        {1037, "he_IL"}, {1038, "hu_HU"}, {1039, "is_IS"}, {1040, "it_IT"}, {1041, "ja_JP"}, {1042, "ko_KR"},
        {1043, "nl_NL"}, {1044, "nb_NO"}, {1045, "pl_PL"}, {1046, "pt_BR"}, {1048, "ro_RO"}, {1049, "ru_RU"},
        {1050, "hr_HR"}, {1051, "sk_SK"}, {1053, "sv_SE"}, {1054, "th_TH"}, {1055, "tr_TR"}, {1057, "id_ID"},
        {1058, "uk_UA"}, {1060, "sl_SI"}, {1061, "et_EE"}, {1062, "lv_LV"}, {1063, "lt_LT"}, {1066, "vi_VN"},
        {2052, "zh_CN"}, {2057, "en_GB"}, {2070, "pt_PT"}, {3082, "es_ES"}, {3084, "fr_CA"}, {2055, "de_CH"},
        {3079, "de_AT"}};
    auto it = table.find(id);
    return it == table.end() ? "" : it->second;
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
    header += "X-MLG-Position: " + std::to_string(o.position) + "\n";
    header += "X-MLG-Language: " + lang.name + "\n";
    header += "X-MLG-Reference: " + std::to_string(o.reference) + "\n";

    std::vector<ExportUnit> units;
    for (const ExportUnit &u : ExportUnits(table, o.position, o.reference)) {
        if (HasNulOrLoneSurrogate(*u.source) || (u.target && HasNulOrLoneSurrogate(*u.target)) ||
            (u.previous && HasNulOrLoneSurrogate(*u.previous))) {
            diagnostics.Warn(table.file, 0, "text " + std::to_string(u.number) + " holds a zero code unit or an "
                                            "unpaired surrogate, which PO cannot carry; left out");
            continue;
        }
        units.push_back(u);
    }
    for (const auto &entry : lang.texts)
        if (!ref.texts.count(entry.first))
            diagnostics.Warn(table.file, 0, "text " + std::to_string(entry.first) + " of position " +
                                                std::to_string(o.position) + " has no reference text; left out");
    // Reference texts that more than one text without a key has get their
    // number as msgctxt, so that every entry is one of its own; so does an
    // empty one, which would be taken for the header.
    std::map<std::u16string, size_t> keyless;
    for (const ExportUnit &u : units)
        if (!u.info || !u.info->key) ++keyless[*u.source];

    // The entries, kept to check what libgettextpo wrote: it does not report
    // failed writes (a full disk leaves a cut file and no error).
    std::vector<PoEntry> entries;
    PoEntry head;
    head.str = header;
    entries.push_back(head);
    for (const ExportUnit &u : units) {
        PoEntry e;
        e.number = u.number;
        if (u.info && u.info->key) e.context = *u.info->key;
        else if (keyless[*u.source] > 1 || u.source->empty()) e.context = std::to_string(u.number);
        e.id = mlgw::Utf16ToUtf8(*u.source);
        if (u.target) e.str = mlgw::Utf16ToUtf8(*u.target);
        if (u.info && u.info->note) e.note = *u.info->note;
        e.format = PoFormatFlag(u.format.format);
        e.noCFormat = !e.format && !FindPlaceholders(*u.source, TextFormat::Printf).items.empty();
        e.fuzzy = u.stale && u.target;
        if (e.fuzzy && u.previous) e.previous = mlgw::Utf16ToUtf8(*u.previous);
        entries.push_back(std::move(e));
    }

    PoFile file(po_file_create());
    po_message_iterator_t it = po_message_iterator(file.get(), nullptr);
    for (const PoEntry &e : entries) {
        po_message_t m = po_message_create();
        if (!e.note.empty()) po_message_set_extracted_comments(m, e.note.c_str());
        if (e.number >= 0) po_message_add_filepos(m, "id", static_cast<size_t>(e.number));
        if (e.context) po_message_set_msgctxt(m, e.context->c_str());
        po_message_set_msgid(m, e.id.c_str());
        po_message_set_msgstr(m, e.str.c_str());
        if (e.format) po_message_set_format(m, e.format, 1);
        if (e.noCFormat) po_message_set_format(m, "c-format", 0);
        if (e.fuzzy) po_message_set_fuzzy(m, 1);
        if (e.previous) po_message_set_prev_msgid(m, e.previous->c_str());
        po_message_insert(it, m);
    }
    po_message_iterator_free(it);

    std::string bytes;
    {
        TempFile tmp(TempPattern(path), path);
        tmp.Close();  // libgettextpo writes it by its name
        WritePoFile(file, tmp.Path(), diagnostics);
        bytes = ReadWholeFile(tmp.Path());
        if (bytes.empty() || bytes.back() != '\n' || !SameEntries(ReadPoFile(tmp.Path(), diagnostics), entries))
            throw ToolError(path, 0, "libgettextpo wrote the PO file only in part (is the disk full?); nothing "
                                     "was written");
    }
    WriteFileAtomically(path, bytes);
}

PoImportResult ImportPo(const std::string &poPath, const ImportPoSettings &o, TextTable &table,
                        Diagnostics &diagnostics) {
    const std::string poText = ReadWholeFile(poPath);
    const PoFile po = ReadPoFile(poPath, diagnostics);
    po_file_t file = po.get();

    // libgettextpo hands out a copy of the header, the caller's to free.
    char *headerCopy = const_cast<char *>(po_file_domain_header(file, nullptr));
    const std::string headerText = headerCopy ? headerCopy : "";
    const char *header = headerCopy ? headerText.c_str() : nullptr;
    std::free(headerCopy);
    auto field = [&](const char *name) -> std::string {
        if (!header) return "";
        char *v = po_header_field(header, name);
        std::string s = v ? v : "";
        std::free(v);
        return s;
    };
    std::string contentType = field("Content-Type");
    for (char &c : contentType) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t cs = contentType.find("charset=");
    if (cs != std::string::npos) {
        std::string charset = contentType.substr(cs + 8);
        charset = charset.substr(0, charset.find_first_of("; \t"));
        static const std::set<std::string> utf8 = {"utf-8", "utf8", "charset", "ascii", "us-ascii"};
        if (!utf8.count(charset))
            throw ToolError(poPath, 0, "charset \"" + charset + "\": convert it first (msgconv --to-code=UTF-8)");
    }
    const std::string positionField = field("X-MLG-Position");
    const bool ours = !positionField.empty();
    size_t position;
    if (o.position >= 0) {
        position = static_cast<size_t>(o.position);
    } else {
        uint16_t p;
        if (!ParseU16(positionField, p))
            throw ToolError(poPath, 0, ours ? "X-MLG-Position \"" + positionField + "\" is no position"
                                            : std::string("the header has no X-MLG-Position (the file was not made "
                                                          "by mlgtool po-export); name the language with --lang"));
        position = p;
    }
    if (position >= table.languages.size())
        throw ToolError(poPath, 0, "language position " + std::to_string(position) + " is not in " + table.file +
                                       " (" + std::to_string(table.languages.size()) + " languages)");
    uint16_t refPos = 0;
    if (!ours || !ParseU16(field("X-MLG-Reference"), refPos) || refPos >= table.languages.size()) refPos = 0;
    const bool byNumber = o.match == "number" || (o.match == "auto" && ours);

    const std::vector<size_t> lines = PoEntryLines(poText);
    std::vector<IncomingUnit> units;
    po_message_iterator_t it = po_message_iterator(file, nullptr);
    struct ItGuard {
        po_message_iterator_t i;
        ~ItGuard() { po_message_iterator_free(i); }
    } itGuard{it};
    size_t index = 0;
    std::vector<po_message_t> messages;
    for (po_message_t m; (m = po_next_message(it)) != nullptr;) messages.push_back(m);
    const bool linesKnown = lines.size() == messages.size();
    for (po_message_t m : messages) {
        const size_t line = linesKnown ? lines[index] : 0;
        ++index;
        const char *ctxt = po_message_msgctxt(m);
        const char *msgid = po_message_msgid(m);
        if (!ctxt && msgid && !*msgid) continue;  // the header
        if (po_message_is_obsolete(m)) continue;
        IncomingUnit u;
        u.line = line;
        if (ctxt) u.context = ctxt;
        u.source = msgid ? msgid : "";
        u.plural = po_message_msgid_plural(m) != nullptr;
        if (!u.plural) {
            const char *msgstr = po_message_msgstr(m);
            u.target = msgstr ? msgstr : "";
        }
        u.fuzzy = po_message_is_fuzzy(m) != 0;
        if (const char *prev = po_message_prev_msgid(m)) u.previousSource = prev;
        if (byNumber) u.number = NumberOf(m, poPath, line);
        units.push_back(std::move(u));
    }

    ImportSettings settings;
    settings.position = position;
    settings.reference = refPos;
    settings.useFuzzy = o.useFuzzy;
    settings.keepStates = o.keepStates;
    settings.verbose = o.verbose;
    PoImportResult result;
    result.position = position;
    result.report = ImportUnitsAndNote(table, units, settings, poPath, diagnostics);
    return result;
}

}  // namespace mlgtool
