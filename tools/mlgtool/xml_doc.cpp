/*
 * Turns libxml2's C interface into strings, owning objects and exceptions. Reading from memory and
 * reading from a file piece by piece both go through one Parse, which decides what counts as a
 * failed parse and frees the parser context. The resulting tree belongs to an XmlDocument; the
 * node helpers work on raw pointers into it, so the document must outlive them. Faults of the
 * input become a ToolError with the file and, where known, the line; failed allocations become
 * std::bad_alloc.
 */
#include "xml_doc.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <cstring>
#include <memory>

#include "diag.h"
#include "fileio.h"

namespace mlgtool {

namespace {

const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }
const char *C(const xmlChar *s) { return reinterpret_cast<const char *>(s); }

// xmlFreeParserCtxt leaves the parsed document alone, so the tree outlives the context that built
// it.
struct CtxtFree {
    void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

// libxml2's message without its line end.
std::string Trimmed(const char *message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

XmlDocument::~XmlDocument() {
    if (doc_) xmlFreeDoc(doc_);
}

XmlDocument &XmlDocument::operator=(XmlDocument &&other) noexcept {
    // Without this test a self-move would free the tree and then keep nothing of it.
    if (this != &other) {
        if (doc_) xmlFreeDoc(doc_);
        doc_ = other.doc_;
        other.doc_ = nullptr;
    }
    return *this;
}

namespace {

// A parse by `read` (a libxml2 read function given the context and the
// options), with every well-formedness error a ToolError naming `file`.
template <typename Read>
XmlDocument Parse(const std::string &file, Read read) {
    xmlInitParser();
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) throw std::bad_alloc();
    // No network, no DTD loading, no entity substitution; CDATA as text;
    // line numbers past 65535; libxml2's own messages kept off the terminal.
    const int options = XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_BIG_LINES | XML_PARSE_NOERROR |
                        XML_PARSE_NOWARNING;
    // Owned from here on, so a throw below frees the tree as well.
    XmlDocument doc = read(ctxt.get(), options);
    const xmlError *e = xmlCtxtGetLastError(ctxt.get());
    // The level matters besides wellFormed: libxml2 reports an undeclared namespace prefix as an
    // error but leaves wellFormed set. Warnings pass.
    if (!ctxt->wellFormed || !doc.get() || (e && e->level >= XML_ERR_ERROR)) {
        if (e && e->code != XML_ERR_OK) {
            const size_t line = e->line > 0 ? static_cast<size_t>(e->line) : 0;
            // For parser errors libxml2 keeps the column in int2; a column it does not know (0) is
            // given as 1.
            throw ToolError(file, line, "not well-formed XML at column " + std::to_string(e->int2 > 0 ? e->int2 : 1) +
                                            ": " + Trimmed(e->message));
        }
        throw ToolError(file, 0, "not well-formed XML");
    }
    return doc;
}

}  // namespace

XmlDocument ParseXml(const std::string &bytes, const std::string &file) {
    // libxml2 takes the length as an int, so a larger size would be mangled by the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) throw ToolError(file, 0, "file too large for the XML parser");
    return Parse(file, [&](xmlParserCtxtPtr ctxt, int options) {
        return XmlDocument(
            xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options));
    });
}

// A null `ns` asks for an element in no namespace, not in whichever one it has. Prefixes play no
// part, as the namespace is compared by its URI.
bool IsElement(const xmlNode *node, const char *ns, const char *name) {
    if (!node || node->type != XML_ELEMENT_NODE || std::strcmp(C(node->name), name) != 0) return false;
    if (!ns) return node->ns == nullptr;
    return node->ns && node->ns->href && std::strcmp(C(node->ns->href), ns) == 0;
}

std::string Attribute(const xmlNode *node, const char *name, bool *present) {
    // libxml2 returns a copy that the caller must free, hence the std::string and the xmlFree. A
    // null result means no such attribute, while a="" gives an empty copy; `present` keeps the two
    // apart.
    xmlChar *v = xmlGetNoNsProp(node, X(name));
    if (present) *present = v != nullptr;
    std::string s = v ? C(v) : "";
    xmlFree(v);
    return s;
}

size_t LineOf(const xmlNode *node) {
    const long line = xmlGetLineNo(node);
    return line > 0 ? static_cast<size_t>(line) : 0;
}

std::string XmlText(const xmlNode *node, const std::string &file) {
    std::string out;
    // Comments and processing instructions match no branch and are skipped, so "a<!-- x -->b"
    // reads as "ab".
    for (const xmlNode *c = node->children; c; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            if (c->content) out += C(c->content);
        } else if (c->type == XML_ENTITY_REF_NODE) {
            throw ToolError(file, LineOf(node), "entity reference &" + std::string(C(c->name)) +
                                                    "; (only the five predefined ones and character references "
                                                    "are taken)");
        } else if (c->type == XML_ELEMENT_NODE) {
            throw ToolError(file, LineOf(c), "element <" + std::string(C(c->name)) + "> inside <" +
                                                 std::string(C(node->name)) + ">, which holds text only");
        }
    }
    return out;
}

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The new element goes after the existing children and belongs to the tree, so callers must not
// free it. `ns` is kept as a pointer, not copied.
xmlNodePtr AddElement(xmlNodePtr parent, xmlNsPtr ns, const char *name) {
    xmlNodePtr n = xmlNewDocNode(parent->doc, ns, X(name), nullptr);
    if (!n) throw std::bad_alloc();
    xmlAddChild(parent, n);
    return n;
}

void SetAttribute(xmlNodePtr node, const char *name, const std::string &value) {
    // An attribute that exists already gets the new value. libxml2 resolves a prefix in the name,
    // as in "xml:space".
    if (!xmlSetProp(node, X(name), X(value.c_str()))) throw std::bad_alloc();
}

void AddText(xmlNodePtr parent, const std::string &text) {
    // No empty text node, so an element without other content stays childless.
    if (text.empty()) return;
    xmlNodePtr t = xmlNewDocTextLen(parent->doc, X(text.c_str()), static_cast<int>(text.size()));
    if (!t) throw std::bad_alloc();
    // xmlAddChild merges adjacent texts and frees the new node then.
    xmlAddChild(parent, t);
}

XmlDocument ParseXmlFile(const std::string &path) {
    // Standard input is read whole first; the size test and the reads by offset below need a file.
    if (path == "-") return ParseXml(ReadInputFile(path, "XML file"), path);
    InputFile in(path);
    RefuseLargeInput(path, in.Size(), "XML file");
    struct Source {
        InputFile *in;
        uint64_t at = 0;
        bool failed = false;
        std::string error;
    } source{&in, 0, false, {}};
    // A C++ exception must not unwind through libxml2's C code, so a failed read is noted in the
    // Source and answered with -1; 0 means end of input. The lambda captures nothing, which lets
    // it convert to a plain function pointer, and gets its state through `context`.
    auto read = [](void *context, char *buffer, int length) -> int {
        Source &s = *static_cast<Source *>(context);
        try {
            const size_t got = s.in->ReadAt(s.at, reinterpret_cast<uint8_t *>(buffer), static_cast<size_t>(length));
            s.at += got;
            return static_cast<int>(got);
        } catch (const std::exception &e) {
            s.failed = true;
            s.error = e.what();
            return -1;
        }
    };
    return Parse(path, [&](xmlParserCtxtPtr ctxt, int options) {
        XmlDocument doc(xmlCtxtReadIO(ctxt, read, nullptr, &source, nullptr, nullptr, options));
        // Thrown before Parse looks at the context's errors, so the user sees the read error and
        // not "not well-formed XML".
        if (source.failed) throw ToolError(path, 0, source.error);
        return doc;
    });
}

std::string SerializeXmlNode(const XmlDocument &doc, xmlNodePtr node, int level) {
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer) throw std::bad_alloc();
    const int size = xmlNodeDump(buffer, doc.get(), node, level, 1);
    std::string out = size < 0 ? std::string() : std::string(C(xmlBufferContent(buffer)), static_cast<size_t>(size));
    // The text is already copied to `out`, and the buffer has to go before the throw below.
    xmlBufferFree(buffer);
    if (size < 0) throw std::bad_alloc();
    return out;
}

std::string SerializeXml(const XmlDocument &doc) {
    xmlChar *mem = nullptr;
    int size = 0;
    // This call returns no status; a null `mem` is how a failure shows.
    xmlDocDumpFormatMemoryEnc(doc.get(), &mem, &size, "UTF-8", 1);
    if (!mem) throw std::bad_alloc();
    std::string out(C(mem), static_cast<size_t>(size));
    xmlFree(mem);
    return out;
}

}  // namespace mlgtool
