#include "po_io.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gettext-po.h>
#include <map>
#include <unordered_map>

#include "diag.h"
#include "fileio.h"
#include "mlg_text.h"
#include "os.h"
#include "text_marks.h"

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

// Takes one report into the session; true when the call must not go on.
bool Record(int severity, const char *filename, size_t lineno, const std::string &text) noexcept {
    try {
        PoProblem p = Problem(filename, lineno, text);
        if (severity == PO_SEVERITY_WARNING) {
            g_session->diagnostics.Warn(p.file, p.line, p.text);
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
    bool hasContext;
    std::string context, id, str;
    bool cFormat;
};

// Whether `file` holds exactly `entries`, in order (the header first).
bool SameEntries(const PoFile &file, const std::vector<PoEntry> &entries) {
    po_message_iterator_t it = po_message_iterator(file.get(), nullptr);
    size_t i = 0;
    bool same = true;
    for (po_message_t m; same && (m = po_next_message(it)) != nullptr; ++i) {
        const char *ctxt = po_message_msgctxt(m);
        same = i < entries.size() && (ctxt != nullptr) == entries[i].hasContext &&
               (!ctxt || entries[i].context == ctxt) && entries[i].id == po_message_msgid(m) &&
               entries[i].str == po_message_msgstr(m) &&
               (po_message_is_format(m, "c-format") != 0) == entries[i].cFormat && !po_message_is_obsolete(m);
    }
    po_message_iterator_free(it);
    return same && i == entries.size();
}

bool PrintfFormat(const std::u16string &text) { return !MarksOf(text).ordered.empty(); }

// The lines of the msgctxt lines of a PO text, read in one pass, for
// messages: libgettextpo does not tell where an entry stands.
class ContextLines {
  public:
    explicit ContextLines(const std::string &poText) {
        static const std::string kPrefix = "msgctxt ";
        size_t line = 1;
        for (size_t pos = 0; pos <= poText.size(); ++line) {
            size_t end = poText.find('\n', pos);
            if (end == std::string::npos) end = poText.size();
            if (poText.compare(pos, kPrefix.size(), kPrefix) == 0) {
                size_t last = end;
                if (last > pos && poText[last - 1] == '\r') --last;
                first_.emplace(poText.substr(pos + kPrefix.size(), last - pos - kPrefix.size()), line);
            }
            pos = end + 1;
        }
    }

    // Line of the first line `msgctxt "<ctxt>"` (0: none).
    size_t Find(const std::string &ctxt) const {
        std::string quoted = "\"";
        for (char c : ctxt) {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
        }
        auto it = first_.find(quoted + "\"");
        return it == first_.end() ? 0 : it->second;
    }

  private:
    std::unordered_map<std::string, size_t> first_;
};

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

    // The entries, kept to check what libgettextpo wrote: it does not report
    // failed writes (a full disk leaves a cut file and no error).
    std::vector<PoEntry> entries;
    entries.push_back(PoEntry{false, "", "", header, false});
    for (const auto &entry : ref.texts) {
        const std::string number = std::to_string(entry.first);
        const std::u16string &source = entry.second.text;
        auto tr = lang.texts.find(entry.first);
        const std::u16string *target = tr == lang.texts.end() ? nullptr : &tr->second.text;
        auto unfit = [](const std::u16string &t) {
            return t.find(u'\0') != std::u16string::npos || mlgw::FindUnpairedSurrogate(t) != std::u16string::npos;
        };
        if (unfit(source) || (target && unfit(*target))) {
            diagnostics.Warn(table.file, 0, "text " + number + " holds a zero code unit or an unpaired surrogate, which PO "
                                "cannot carry; left out");
            continue;
        }
        entries.push_back(PoEntry{true, number, mlgw::Utf16ToUtf8(source), target ? mlgw::Utf16ToUtf8(*target) : "",
                                  PrintfFormat(source)});
    }
    for (const auto &entry : lang.texts)
        if (!ref.texts.count(entry.first))
            diagnostics.Warn(table.file, 0, "text " + std::to_string(entry.first) + " of position " +
                                    std::to_string(o.position) + " has no reference text; left out");

    PoFile file(po_file_create());
    po_message_iterator_t it = po_message_iterator(file.get(), nullptr);
    for (const PoEntry &e : entries) {
        po_message_t m = po_message_create();
        if (e.hasContext) po_message_set_msgctxt(m, e.context.c_str());
        po_message_set_msgid(m, e.id.c_str());
        po_message_set_msgstr(m, e.str.c_str());
        if (e.cFormat) po_message_set_format(m, "c-format", 1);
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

size_t ImportPo(const std::string &poPath, const ImportPoSettings &o, TextTable &table, Diagnostics &diagnostics) {
    const ContextLines lines(ReadWholeFile(poPath));
    const PoFile po = ReadPoFile(poPath, diagnostics);
    po_file_t file = po.get();

    const char *header = po_file_domain_header(file, nullptr);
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
        if (charset != "utf-8" && charset != "charset" && charset != "ascii" && charset != "us-ascii")
            throw ToolError(poPath, 0, "charset \"" + charset + "\": convert it first (msgconv --to-code=UTF-8)");
    }
    size_t position;
    if (o.position >= 0) {
        position = static_cast<size_t>(o.position);
    } else {
        uint16_t p;
        std::string h = field("X-MLG-Position");
        if (!ParseU16(h, p))
            throw ToolError(poPath, 0, "the header has no X-MLG-Position; name the language with --lang");
        position = p;
    }
    if (position >= table.languages.size())
        throw ToolError(poPath, 0, "language position " + std::to_string(position) + " is not in " + table.file +
                                       " (" + std::to_string(table.languages.size()) + " languages)");
    uint16_t refPos = 0;
    if (!ParseU16(field("X-MLG-Reference"), refPos) || refPos >= table.languages.size()) refPos = 0;

    po_message_iterator_t it = po_message_iterator(file, nullptr);
    struct ItGuard {
        po_message_iterator_t i;
        ~ItGuard() { po_message_iterator_free(i); }
    } itGuard{it};
    TableLanguage &lang = table.languages[position];
    for (po_message_t m; (m = po_next_message(it)) != nullptr;) {
        const char *ctxt = po_message_msgctxt(m);
        const char *msgid = po_message_msgid(m);
        if (!ctxt && msgid && !*msgid) continue;  // the header
        if (po_message_is_obsolete(m)) continue;
        const std::string ctxtText = ctxt ? ctxt : "";
        const size_t line = ctxt ? lines.Find(ctxtText) : 0;
        uint16_t number;
        if (!ctxt || !ParseU16(ctxtText, number))
            throw ToolError(poPath, line, "entry \"" + std::string(msgid ? msgid : "") + "\": msgctxt " +
                                              (ctxt ? "\"" + ctxtText + "\"" : std::string("missing")) +
                                              " is not a text number from 0 to 65535");
        if (po_message_msgid_plural(m))
            throw ToolError(poPath, line, "text " + ctxtText + " has plural forms, which MLG files cannot hold");
        if (po_message_is_fuzzy(m) && !o.useFuzzy) continue;
        const char *msgstr = po_message_msgstr(m);
        if (!msgstr || !*msgstr) continue;
        TableText t;
        size_t bad = 0;
        if (!mlgw::Utf8ToUtf16(msgstr, t.text, &bad))
            throw ToolError(poPath, line, "text " + ctxtText + ": invalid UTF-8 at byte " + std::to_string(bad));
        if (t.text.size() > mlgw::kMaxTextUnits)
            throw ToolError(poPath, line, "text " + ctxtText + " has " + std::to_string(t.text.size()) +
                                              " UTF-16 code units (at most 65535)");
        auto existing = lang.texts.find(number);
        auto refText = table.languages[refPos].texts.find(number);
        if (existing != lang.texts.end()) {
            t.aux = existing->second.aux;
        } else if (refText != table.languages[refPos].texts.end()) {
            t.aux = refText->second.aux;
        } else {
            bool anywhere = false;
            for (const TableLanguage &l : table.languages) anywhere = anywhere || l.texts.count(number);
            if (!anywhere)
                diagnostics.Warn(poPath, line, "text " + ctxtText + " is in no language of " + table.file + "; added");
        }
        if (refText != table.languages[refPos].texts.end() && msgid &&
            mlgw::Utf16ToUtf8(refText->second.text) != msgid)
            diagnostics.Warn(poPath, line, "text " + ctxtText + ": the reference text has changed since the export "
                               "(msgmerge brings the PO file up to date)");
        lang.texts[number] = std::move(t);
    }
    return position;
}

}  // namespace mlgtool
