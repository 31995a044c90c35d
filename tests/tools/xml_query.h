// A document read by libxml2 (XML or HTML) and queried with XPath, for the
// tests that look into the files mlgtool writes.
#ifndef QVR_TESTS_TOOLS_XML_QUERY_H
#define QVR_TESTS_TOOLS_XML_QUERY_H

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>
#include <vector>

namespace mlgtest {

class XmlQuery {
  public:
    enum class Kind { Xml, Html };

    // `ns`: the namespace the prefix "x" stands for in queries (XML only).
    XmlQuery(const std::string &bytes, Kind kind, const char *ns = nullptr) : ns_(ns) {
        const int size = static_cast<int>(bytes.size());
        doc = kind == Kind::Xml
                  ? xmlReadMemory(bytes.data(), size, nullptr, nullptr, XML_PARSE_NONET)
                  : htmlReadMemory(bytes.data(), size, nullptr, "UTF-8",
                                   HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        EXPECT_NE(doc, nullptr);
    }
    ~XmlQuery() { xmlFreeDoc(doc); }
    XmlQuery(const XmlQuery &) = delete;
    XmlQuery &operator=(const XmlQuery &) = delete;

    std::vector<xmlNodePtr> Find(const std::string &path) const {
        std::vector<xmlNodePtr> out;
        xmlXPathObjectPtr r = Eval(path);
        if (r && r->nodesetval)
            for (int i = 0; i < r->nodesetval->nodeNr; ++i) out.push_back(r->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(r);
        return out;
    }
    // The one node at `path`, nullptr (and a failure) otherwise.
    xmlNodePtr One(const std::string &path) const {
        std::vector<xmlNodePtr> n = Find(path);
        EXPECT_EQ(n.size(), 1u) << path;
        return n.size() == 1 ? n[0] : nullptr;
    }
    // The text of the one node at `path` ("<none>" or "<several>" else).
    std::string Text(const std::string &path) const {
        std::vector<xmlNodePtr> n = Find(path);
        if (n.size() != 1) return n.empty() ? "<none>" : "<several>";
        xmlChar *c = xmlNodeGetContent(n[0]);
        std::string s = c ? reinterpret_cast<char *>(c) : "";
        xmlFree(c);
        return s;
    }
    // An XPath number ("count(...)").
    double Number(const std::string &path) const {
        xmlXPathObjectPtr r = Eval(path);
        EXPECT_NE(r, nullptr) << path;
        const double v = r ? xmlXPathCastToNumber(r) : -1;
        xmlXPathFreeObject(r);
        return v;
    }
    // The document as XML, UTF-8.
    std::string Bytes() const {
        xmlChar *mem = nullptr;
        int size = 0;
        xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
        std::string s(reinterpret_cast<char *>(mem), static_cast<size_t>(size));
        xmlFree(mem);
        return s;
    }

    xmlDocPtr doc;

  private:
    xmlXPathObjectPtr Eval(const std::string &path) const {
        if (!doc) return nullptr;
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
        if (ns_) xmlXPathRegisterNs(ctx, BAD_CAST "x", BAD_CAST ns_);
        xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST path.c_str(), ctx);
        xmlXPathFreeContext(ctx);
        return r;
    }
    const char *ns_;
};

// An attribute's value ("" when absent).
inline std::string Prop(xmlNodePtr n, const char *name) {
    xmlChar *v = xmlGetProp(n, BAD_CAST name);
    std::string s = v ? reinterpret_cast<char *>(v) : "";
    xmlFree(v);
    return s;
}

}  // namespace mlgtest

#endif
