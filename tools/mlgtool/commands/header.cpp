#include "commands/header.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "fileio.h"
#include "ini_file.h"
#include "os.h"
#include "text/utf8.h"

namespace mlgtool {

namespace {

// Keywords of C (to C23) and C++ (to C++20), the alternative operator
// spellings, and "defined", which a header may not define either.
const std::set<std::string> &Keywords() {
    static const std::set<std::string> words = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
        "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
        "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
        "default", "defined", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export",
        "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
        "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private",
        "protected", "public", "register", "reinterpret_cast", "requires", "restrict", "return", "short",
        "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template", "this",
        "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "typeof", "typeof_unqual",
        "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
    return words;
}

bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool NameChar(char c) { return Letter(c) || Digit(c) || c == '_'; }

}  // namespace

std::string MapKey(const std::string &text) {
    std::string out;
    bool inRun = false;
    for (char c : text) {
        if (NameChar(c)) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += '_';
            inRun = true;
        }
    }
    return out;
}

namespace {

std::string Upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// `text` for a /* */ comment: ASCII only (a compiler that reads the header
// in another code page warns of nothing), no "*/".
std::string CommentText(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') out += ' ';
            continue;
        }
        // A character as U+XXXX (the source is valid UTF-8).
        uint32_t cp = 0xFFFD;
        const size_t length = TextUtf8Sequence(reinterpret_cast<const unsigned char *>(text.data()) + i,
                                               text.size() - i, &cp);
        if (length > 1) i += length - 1;
        char buf[16];
        std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
        out += buf;
    }
    return out;
}

std::vector<std::string> SplitNamespace(const std::string &ns) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t sep = ns.find("::", start);
        parts.push_back(ns.substr(start, sep == std::string::npos ? std::string::npos : sep - start));
        if (sep == std::string::npos) break;
        start = sep + 2;
    }
    return parts;
}

}  // namespace

bool IsUsableIdentifier(const std::string &name, std::string *why) {
    auto no = [why](const char *reason) {
        if (why) *why = reason;
        return false;
    };
    if (name.empty()) return no("it is empty");
    if (!Letter(name[0]))
        return no(name[0] == '_' ? "it starts with '_' (such names belong to the compiler)"
                                 : "it does not start with a letter");
    for (char c : name)
        if (!NameChar(c)) return no("it holds a character other than ASCII letters, digits and '_'");
    if (name.find("__") != std::string::npos) return no("it holds \"__\" (such names belong to the compiler)");
    if (Keywords().count(name)) return no("it is a keyword of C or C++");
    return true;
}

std::optional<std::string> KeyName(const std::string &key, const std::string &prefix, std::string *why) {
    const std::string name = prefix + MapKey(key);
    if (!IsUsableIdentifier(name, why)) return std::nullopt;
    return name;
}

std::vector<TextName> TextNames(const TextTable &table, const std::string &prefix, std::vector<TextName> *unnamed,
                                std::vector<KeyCollision> *collisions) {
    std::vector<TextName> names;
    std::map<std::string, size_t> byName;  // name -> index in names
    for (const auto &i : table.info) {
        if (!i.second.key) continue;
        TextName t;
        t.key = *i.second.key;
        t.number = i.first;
        t.line = i.second.line;
        std::optional<std::string> name = KeyName(t.key, prefix);
        if (!name) {
            if (unnamed) unnamed->push_back(t);
            continue;
        }
        t.name = *name;
        auto seen = byName.emplace(t.name, names.size());
        if (!seen.second) {
            if (collisions) collisions->push_back(KeyCollision{t.name, names[seen.first->second], t});
            continue;
        }
        names.push_back(std::move(t));
    }
    return names;  // table.info is by number, so names are too
}

std::string DefaultGuard(const std::string &path) {
    return "QVRTEXTS_" + Upper(MapKey(path.substr(FileNameStart(path))));
}

std::string FormatHeader(const std::vector<TextName> &names, HeaderForm form, const std::string &sourceName,
                         const std::string &guard, const std::string &nameSpace) {
    std::string out = "/* The numbers of the keyed texts of " + CommentText(sourceName) +
                      ", one constant per key.\n"
                      "   Made by \"mlgtool header\": change the source and run it again instead of editing. */\n";
    out += "#ifndef " + guard + "\n#define " + guard + "\n";
    auto keyNote = [](const TextName &t) {
        return t.name == t.key ? std::string() : " /* " + CommentText(t.key) + " */";
    };
    if (form == HeaderForm::Define) {
        if (!names.empty()) out += "\n";
        for (const TextName &t : names) out += "#define " + t.name + " " + std::to_string(t.number) + keyNote(t) + "\n";
    } else if (form == HeaderForm::Enum) {
        // An enum needs one constant at least, and C89 no comma after the last.
        if (!names.empty()) {
            out += "\nenum {\n";
            for (size_t i = 0; i < names.size(); ++i)
                out += "    " + names[i].name + " = " + std::to_string(names[i].number) +
                       (i + 1 < names.size() ? "," : "") + keyNote(names[i]) + "\n";
            out += "};\n";
        }
    } else {
        const std::vector<std::string> parts = SplitNamespace(nameSpace);
        out += "\n";
        // Nested one by one: C++11 has no "namespace a::b".
        for (const std::string &p : parts) out += "namespace " + p + " {\n";
        for (const TextName &t : names)
            out += "constexpr unsigned int " + t.name + " = " + std::to_string(t.number) + ";" + keyNote(t) + "\n";
        for (size_t i = parts.size(); i-- > 0;) out += "}  /* namespace " + parts[i] + " */\n";
    }
    out += "\n#endif\n";
    return out;
}

int RunHeader(const HeaderOptions &o, Diagnostics &) {
    HeaderForm form = HeaderForm::Define;
    if (o.form == "enum") form = HeaderForm::Enum;
    else if (o.form == "constexpr") form = HeaderForm::Constexpr;
    else if (o.form != "define") throw ToolError("--form \"" + o.form + "\" is none of define, enum, constexpr");
    std::string why;
    if (!o.prefix.empty() && !IsUsableIdentifier(o.prefix + "x", &why))
        throw ToolError("--prefix \"" + o.prefix + "\" cannot begin a name: " + why);
    // Written to standard output ("-"), the header is named after its source.
    const std::string guard = !o.guard.empty() ? o.guard : DefaultGuard(o.output == "-" ? o.source + ".h" : o.output);
    if (!IsUsableIdentifier(guard, &why)) throw ToolError("the include guard \"" + guard + "\" is no name: " + why);
    if (form == HeaderForm::Constexpr)
        for (const std::string &part : SplitNamespace(o.nameSpace))
            if (!IsUsableIdentifier(part, &why))
                throw ToolError("--namespace \"" + o.nameSpace + "\": \"" + part + "\" is no name: " + why);

    const std::optional<IniConfig> ini = ReadOptionalIni(o.ini);
    const std::string bytes = ReadWholeFile(o.source);
    if (!LooksLikeCsvSource(bytes))
        throw ToolError(o.source, 0, "is no CSV source (an MLG file holds no keys: give the source it was built from)");
    const TextTable table = ReadCsvSource(bytes, o.source, ini ? &*ini : nullptr);
    std::vector<TextName> unnamed;
    std::vector<KeyCollision> collisions;
    const std::vector<TextName> names = TextNames(table, o.prefix, &unnamed, &collisions);
    // The first fault by line, so that a fix goes from the top down.
    std::optional<ToolError> first;
    auto keep = [&first](ToolError e) {
        if (!first || e.line < first->line) first = std::move(e);
    };
    for (const TextName &t : unnamed) {
        KeyName(t.key, o.prefix, &why);
        keep(ToolError(o.source, t.line, "key \"" + t.key + "\" of text " + std::to_string(t.number) +
                                             " cannot become a name in the header: \"" + o.prefix + MapKey(t.key) +
                                             "\" " + why));
    }
    for (const KeyCollision &c : collisions)
        keep(ToolError(o.source, c.second.line, "key \"" + c.second.key + "\" of text " +
                                                    std::to_string(c.second.number) + " and key \"" + c.first.key +
                                                    "\" of text " + std::to_string(c.first.number) + " (line " +
                                                    std::to_string(c.first.line) + ") both become the name " +
                                                    c.name));
    for (const TextName &t : names)
        if (t.name == guard)
            keep(ToolError(o.source, t.line, "key \"" + t.key + "\" becomes " + guard +
                                                 ", the include guard: give another with --guard"));
    if (first) throw *first;
    const std::string sourceName = o.source.substr(FileNameStart(o.source));
    WriteFileAtomically(o.output, FormatHeader(names, form, sourceName, guard, o.nameSpace));
    return 0;
}

void WireHeader(CommandLine &line) {
    HeaderOptions &o = line.Command("header", "Write a C or C++ header with one constant per keyed text (the key's "
                                    "name, the text's number)", RunHeader);
    line.Option("SOURCE", o.source, "CSV source with a key column").Required().Type("CSV");
    line.Option("-o,--output", o.output, "header to write").Required().Type("FILE.h");
    line.Option("--form", o.form, "define (default: #define, for C, C++ and resource scripts), enum (a C enum) or "
                "constexpr (C++11 constants in a namespace)").OneOf({"define", "enum", "constexpr"});
    line.Option("--prefix", o.prefix, "put before every name (IDS_)");
    line.Option("--namespace", o.nameSpace, "the namespace of the constexpr form (default texts; a::b nests)");
    line.Option("--guard", o.guard, "the include guard (default QVRTEXTS_ and the file name)");
    line.Ini(o.ini, "INI file (column names of the source)");
}

}  // namespace mlgtool
