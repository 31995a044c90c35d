// XML documents through libxml2: reading with every well-formedness check a
// conforming parser makes, and writing trees that libxml2 serialises (so
// that every text and attribute is escaped as XML needs it).
//
// Reading takes nothing from outside the bytes: no network, no external
// entities, no DTD; entity references the document declares itself are
// left unexpanded and refused by the readers (XmlText).
#ifndef MLGTOOL_XML_DOC_H
#define MLGTOOL_XML_DOC_H

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace mlgtool {

// A libxml2 document that frees itself.
class XmlDocument {
  public:
    explicit XmlDocument(xmlDocPtr doc = nullptr) : doc_(doc) {}
    ~XmlDocument();
    XmlDocument(XmlDocument &&other) noexcept : doc_(other.doc_) { other.doc_ = nullptr; }
    XmlDocument &operator=(XmlDocument &&other) noexcept;
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;
    xmlDocPtr get() const { return doc_; }
    xmlNodePtr Root() const { return doc_ ? xmlDocGetRootElement(doc_) : nullptr; }

  private:
    xmlDocPtr doc_;
};

// Parses `bytes`. A document that is not well-formed is a ToolError naming
// `file`, the line, and the column in its message ("not well-formed XML at
// column 7: ...").
XmlDocument ParseXml(const std::string &bytes, const std::string &file);

// Whether `node` is the element `name` in namespace `ns`.
bool IsElement(const xmlNode *node, const char *ns, const char *name);
// The value of attribute `name` (in no namespace); "" with *present false
// when the element has none.
std::string Attribute(const xmlNode *node, const char *name, bool *present = nullptr);
// The line of a node (0 when libxml2 does not know it).
size_t LineOf(const xmlNode *node);

// The character data of `node`'s children, which must be text only: an
// element or an entity reference inside is a ToolError naming `file` and
// its line.
std::string XmlText(const xmlNode *node, const std::string &file);

// Whether XML 1.0 can hold the code point: tab, LF, CR, U+0020 to U+D7FF,
// U+E000 to U+FFFD, U+10000 and above.
bool IsXmlChar(char32_t c);

// Building a tree: the new element `name` in `ns` under `parent`; an
// attribute; a text (written escaped). Texts and values are UTF-8 with
// XML characters only.
xmlNodePtr AddElement(xmlNodePtr parent, xmlNsPtr ns, const char *name);
void SetAttribute(xmlNodePtr node, const char *name, const std::string &value);
void AddText(xmlNodePtr parent, const std::string &text);

// The document as UTF-8 XML, elements without text indented, with an XML
// declaration and a line end after the root.
std::string SerializeXml(const XmlDocument &doc);
// One element of `doc` as the document's serialisation writes it at depth
// `level`: without the indentation of its first line and the line end
// after it.
std::string SerializeXmlNode(const XmlDocument &doc, xmlNodePtr node, int level);

// ParseXml of the file at `path`, which libxml2 reads itself (one of
// kMaxInputFileSize or more is refused by its size, unread).
XmlDocument ParseXmlFile(const std::string &path);

}  // namespace mlgtool

#endif
