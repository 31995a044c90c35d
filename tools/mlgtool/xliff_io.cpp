/*
 * Carries one language of a TextTable, beside a reference language, out to XLIFF 2.0 or 1.2 and
 * back. ExportXliff cuts each text at its placeholders, turns those into inline codes through
 * Writer and UnitCodes, and streams one unit at a time into the file. ReadXliffUnits parses a file
 * without touching the table: UnitReader puts the codes back as text and gathers IncomingUnits.
 * ImportXliffUnits then checks positions against the table, sorts plural forms by slot and hands
 * the units on for import. Both directions depend on the same note names, id patterns and group
 * types, so a change to one needs the other.
 */
#include "xliff_io.h"

#include <cstdio>
#include <map>
#include <vector>

#include "fileio.h"
#include "mlg_text.h"
#include "placeholders.h"
#include "plural_texts.h"
#include "po_io.h"
#include "text/utf8_char.h"
#include "xml_doc.h"
#include "QVRlangW_plural.h"

namespace mlgtool {

namespace {

// The namespace of the root element is what ReadXliffUnits tells the two versions apart by; the
// version attribute is written but not consulted.
const char *const kNs20 = "urn:oasis:names:tc:xliff:document:2.0";
const char *const kNs12 = "urn:oasis:names:tc:xliff:document:1.2";
// These two notes carry the table positions of the target and reference languages through the
// file. ReadXliffUnits looks them up by these exact names, so renaming them would leave existing
// files without a known position unless the caller gives one.
const char *const kPositionNote = "X-MLG-Position";
const char *const kReferenceNote = "X-MLG-Reference";
// A plural text's group, and the type of each of its units (2.0).
const char *const kPluralGroupType = "mlg:plural";
// Put before the category name to make a 2.0 unit's type, as in "mlg:one". Reading goes by the
// unit's number and does not look at this type.
const char *const kPluralFormTypePrefix = "mlg:";
// Collect compares this value exactly. A 1.2 group with another restype is walked as an ordinary
// group and its units become separate texts.
const char *const kPluralGroupRestype = "x-gettext-plurals";

// libxml2 holds UTF-8 in unsigned chars. These two change only the pointer type: nothing is copied
// or owned, and a null stays null, so callers test content and href before building a std::string.
const xmlChar *X(const char *s) { return reinterpret_cast<const xmlChar *>(s); }
const char *C(const xmlChar *s) { return reinterpret_cast<const char *>(s); }

// Surrogates pass, because a character above U+FFFF arrives here as two code units and neither
// half alone is an XML character. Whether they are properly paired is a separate question, asked
// with FindUnpairedSurrogate before a text is written.
bool XmlSafe(std::u16string_view t) {
    for (char16_t c : t)
        if (!IsXmlChar(c) && !TextIsSurrogate(c)) return false;
    return true;
}

// A text cut at its placeholders.
struct Piece {
    // True for a placeholder, which becomes an inline code; false for plain text between
    // placeholders.
    bool code = false;
    std::u16string text;
};

// Joining the pieces in order gives the text again. "a%db" with a placeholder at 1 of length 2
// becomes "a", code "%d", "b".
std::vector<Piece> Split(const std::u16string &text, TextFormat format) {
    std::vector<Piece> pieces;
    size_t at = 0;
    for (const Placeholder &p : FindPlaceholders(text, format).items) {
        if (p.begin < at) continue;  // a '*' argument of the directive before
        if (p.begin > at) pieces.push_back(Piece{false, text.substr(at, p.begin - at)});
        pieces.push_back(Piece{true, text.substr(p.begin, p.length)});
        at = p.begin + p.length;
    }
    // The rest after the last placeholder. An empty text still gives one empty piece, so the
    // result has at least one element.
    if (at < text.size() || pieces.empty()) pieces.push_back(Piece{false, text.substr(at)});
    return pieces;
}

// Text into `parent`: XML characters as text, the others as 2.0 <cp/>.
void AddText20(xmlNodePtr parent, xmlNsPtr ns, const std::u16string &t) {
    // Start of the stretch not yet written. For "A", U+0001, "B": at i = 1 the "A" is written,
    // then <cp hex="0001"/>, and run becomes 2; at i = 3, one past the end, "B" is written.
    size_t run = 0;
    for (size_t i = 0; i <= t.size(); ++i) {
        // The loop goes to i == size so that the last stretch is written by the same code.
        // Surrogates count as XML characters here, which keeps a pair in one stretch; cutting
        // between its halves would break the conversion to UTF-8.
        if (i < t.size() && XmlSafe(std::u16string_view(t).substr(i, 1))) continue;
        AddText(parent, mlgw::Utf16ToUtf8(std::u16string_view(t).substr(run, i - run)));
        if (i < t.size()) {
            // A UTF-16 code unit needs at most four hex digits, so digits and terminator fit.
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(t[i]));
            SetAttribute(AddElement(parent, ns, "cp"), "hex", hex);
        }
        run = i + 1;
    }
}

// The inline codes of one unit: each placeholder of the source gets an id;
// one of the target the id of an unused source code with the same text, or
// one of its own. 2.0 keeps each placeholder text once in originalData.
struct UnitCodes {
    // Filled by DataRef as codes are written, source first and then target. It is complete only
    // once both have been added, which is why makeUnit writes originalData after the segment's
    // content.
    std::vector<std::u16string> data;  // index + 1 is the data id "d1", ...
    // Shared by source and target, so a code that exists only in the target gets an id no source
    // code has.
    size_t nextId = 1;
    std::vector<std::pair<std::u16string, std::string>> sourceIds;

    // Gives the data id of a text, adding it on first use. If "%s" came first and "%d" second,
    // another "%s" gets "d1" again and the list stays at two entries.
    std::string DataRef(const std::u16string &text) {
        for (size_t i = 0; i < data.size(); ++i)
            if (data[i] == text) return "d" + std::to_string(i + 1);
        data.push_back(text);
        return "d" + std::to_string(data.size());
    }
    // Every occurrence gets a fresh id, even when the text repeats, so two "%s" in a source are
    // told apart as 1 and 2.
    std::string SourceId(const std::u16string &text) {
        std::string id = std::to_string(nextId++);
        sourceIds.emplace_back(text, id);
        return id;
    }
    // Takes the first unused source code with the same text, in source order. With source "%s %d"
    // (ids 1 and 2), target "%d %s %s" gets 2, 1 and then 3, since both source codes are spent.
    // `used` must have as many entries as sourceIds.
    std::string TargetId(const std::u16string &text, std::vector<bool> &used) {
        for (size_t i = 0; i < sourceIds.size(); ++i)
            if (!used[i] && sourceIds[i].first == text) {
                used[i] = true;
                return sourceIds[i].second;
            }
        return std::to_string(nextId++);
    }
};

// Adds content to the tree in the form of the chosen version. `ns` must be the root's namespace
// before the first call, because every element made here is put in it.
struct Writer {
    XliffVersion version;
    xmlNsPtr ns = nullptr;

    // One code element for placeholder `text` with `id`.
    void AddCode(xmlNodePtr parent, const std::u16string &text, const std::string &id, UnitCodes &codes) {
        const std::string utf8 = mlgw::Utf16ToUtf8(text);
        if (version == XliffVersion::V2_0) {
            xmlNodePtr ph = AddElement(parent, ns, "ph");
            SetAttribute(ph, "id", id);
            SetAttribute(ph, "dataRef", codes.DataRef(text));
            // Attributes have no counterpart to <cp/>, so a placeholder with a character XML
            // cannot hold goes without equiv and disp. Its text is still kept in originalData,
            // which is where reading takes it from.
            if (XmlSafe(text)) {
                SetAttribute(ph, "equiv", utf8);
                SetAttribute(ph, "disp", utf8);
            }
        } else {
            xmlNodePtr x = AddElement(parent, ns, "x");
            SetAttribute(x, "id", id);
            // In 1.2 this attribute is the only place the placeholder's text is kept. ExportXliff
            // leaves out texts with non-XML characters in 1.2 before they get here.
            SetAttribute(x, "equiv-text", utf8);
        }
    }

    // The source must be added before the target with the same `codes`: `used` is sized from the
    // source ids known at this point, and target codes are matched against them. Called the other
    // way round, no target code would share an id with its source.
    void AddContent(xmlNodePtr parent, const std::vector<Piece> &pieces, UnitCodes &codes, bool source) {
        std::vector<bool> used(codes.sourceIds.size(), false);
        for (const Piece &p : pieces) {
            if (!p.code) {
                if (version == XliffVersion::V2_0) AddText20(parent, ns, p.text);
                else AddText(parent, mlgw::Utf16ToUtf8(p.text));
                continue;
            }
            AddCode(parent, p.text, source ? codes.SourceId(p.text) : codes.TargetId(p.text, used), codes);
        }
    }

    // The kind goes into "category" in 2.0 and into "from" in 1.2; the reading side makes the same
    // choice.
    void AddNote(xmlNodePtr notes, const char *kind, const std::string &text) {
        xmlNodePtr n = AddElement(notes, ns, "note");
        SetAttribute(n, version == XliffVersion::V2_0 ? "category" : "from", kind);
        AddText(n, text);
    }
};

// A note's text with what XML cannot hold as U+FFFD; *changed says so.
std::string NoteText(const std::string &utf8, bool *changed) {
    // Not valid UTF-8: the whole note becomes empty. `changed` is only ever set to true here, so
    // one flag can collect the outcome of several notes; the caller clears it first.
    std::u16string t;
    if (!mlgw::Utf8ToUtf16(utf8, t)) {
        *changed = true;
        return "";
    }
    // Works on single code units in place, so the length stays the same. Surrogates pass XmlSafe,
    // which leaves a valid pair whole.
    for (char16_t &c : t)
        if (!XmlSafe(std::u16string_view(&c, 1))) {
            c = u'\uFFFD';
            *changed = true;
        }
    return mlgw::Utf16ToUtf8(t);
}

// --- reading ---

struct UnitReader {
    // A reference, not a copy: the path must live as long as the reader.
    const std::string &file;
    XliffVersion version;
    const char *ns;

    // Does not return, which the callers rely on: Data, for example, uses its iterator right after
    // the check.
    [[noreturn]] void Fail(const xmlNode *at, const std::string &message) const {
        throw ToolError(file, LineOf(at), message);
    }

    // Appends the character a 2.0 <cp hex="..."/> names, as UTF-8. "1F" runs 1, then 1 * 16 + 15 =
    // 31.
    void AppendCp(const xmlNode *cp, std::string &out) const {
        const std::string hex = Attribute(cp, "hex");
        // 0x110000 is one past the last Unicode character and marks a bad value. An empty or
        // overlong hex starts with it, and the loop cannot bring it back into range.
        unsigned long c = hex.empty() || hex.size() > 6 ? 0x110000 : 0;
        for (char h : hex) {
            const int digit = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            // A character that is no hex digit sets the same mark. Stopping as soon as the value
            // leaves the Unicode range also keeps the multiplication from overflowing.
            c = digit < 0 ? 0x110000 : c * 16 + static_cast<unsigned long>(digit);
            if (c > 0x10FFFF) break;
        }
        if (c > 0x10FFFF || TextIsSurrogate(static_cast<uint32_t>(c)))
            Fail(cp, "<cp hex=\"" + hex + "\"> is no Unicode character outside the surrogates");
        unsigned char bytes[kTextUtf8MaxBytes];
        out.append(reinterpret_cast<const char *>(bytes), TextUtf8Encode(static_cast<uint32_t>(c), bytes));
    }

    // The plain text below a node, descending into child elements and joining what they hold. Used
    // for notes, originalData entries and the native code inside 1.2 elements; comments and
    // processing instructions add nothing.
    std::string TextOf(const xmlNode *n) const {
        std::string out;
        for (const xmlNode *c = n->children; c; c = c->next) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
                if (c->content) out += C(c->content);
            } else if (c->type == XML_ENTITY_REF_NODE) {
                // An entity left as a reference has no text at this place. Skipping it would
                // silently lose part of the text, so reading stops.
                Fail(n, "entity reference &" + std::string(C(c->name)) + "; (only the five predefined ones and "
                        "character references are taken)");
            } else if (c->type == XML_ELEMENT_NODE && version == XliffVersion::V2_0 && IsElement(c, ns, "cp")) {
                AppendCp(c, out);
            } else if (c->type == XML_ELEMENT_NODE) {
                out += TextOf(c);  // 1.2 <sub> inside native code
            }
        }
        return out;
    }

    // What a unit's codes stand for.
    struct Codes {
        // Has to be complete before any source or target is decoded; Read sees to that by decoding
        // after its walk over the unit's children.
        std::map<std::string, std::string> data;        // 2.0 originalData: id -> text
        std::map<std::string, std::string> sourceRefs;  // 2.0: code id in the source -> dataRef
        std::map<std::string, std::string> sourceText;  // 1.2: x/bx/ex id in the source -> equiv-text
    };

    // The text behind a dataRef. A reference to an id that originalData lacks is an error, since
    // the placeholder would otherwise vanish from the text.
    std::string Data(const xmlNode *code, const std::string &ref, const Codes &codes) const {
        auto d = codes.data.find(ref);
        if (d == codes.data.end())
            Fail(code, "inline code <" + std::string(C(code->name)) + "> refers to data \"" + ref +
                           "\", which the unit's originalData does not hold");
        return d->second;
    }

    // The text of a source or target, inline codes put back.
    void Decode(const xmlNode *el, Codes &codes, bool source, std::string &out) const {
        // Sources have to be decoded before targets with the same `codes`, because a target's code
        // may leave its text to the source code of the same id. The text is appended to `out`, so
        // several segments join into one.
        for (const xmlNode *c = el->children; c; c = c->next) {
            if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
                if (c->content) out += C(c->content);
                continue;
            }
            if (c->type == XML_ENTITY_REF_NODE)
                Fail(el, "entity reference &" + std::string(C(c->name)) + "; (only the five predefined ones and "
                         "character references are taken)");
            if (c->type != XML_ELEMENT_NODE) continue;
            const std::string name = C(c->name);
            // Markup of another namespace has no known meaning for the text, so it is refused
            // instead of being dropped or taken as text.
            if (!c->ns || !c->ns->href || std::string(C(c->ns->href)) != ns)
                Fail(c, "element <" + name + "> of another namespace inside <" + C(el->name) + ">");
            const std::string id = Attribute(c, "id");
            if (version == XliffVersion::V2_0) {
                if (name == "cp") {
                    AppendCp(c, out);
                } else if (name == "ph" || name == "sc" || name == "ec") {
                    bool has = false;
                    std::string ref = Attribute(c, "dataRef", &has);
                    // Remembered under the code's id so that a target code without its own dataRef
                    // can look it up.
                    if (source && has) codes.sourceRefs[id] = ref;
                    // A target code's own dataRef comes first. Only when it has none does the
                    // source code with the same id supply one: <ph id="1"/> in the target stands
                    // for whatever id 1 stood for in the source.
                    if (!has && !source) {
                        auto s = codes.sourceRefs.find(id);
                        if (s != codes.sourceRefs.end()) ref = s->second, has = true;
                    }
                    if (!has)
                        Fail(c, "inline code <" + name + " id=\"" + id + "\"> stands for no original data (no "
                                "dataRef, and none in the source under its id)");
                    out += Data(c, ref, codes);
                } else if (name == "pc") {
                    // A paired code becomes start data, content, end data. With "<b>" and "</b>"
                    // as its data and "x" inside, the result is "<b>x</b>". Either reference may
                    // be missing and then adds nothing.
                    bool has = false;
                    const std::string start = Attribute(c, "dataRefStart", &has);
                    if (has) out += Data(c, start, codes);
                    Decode(c, codes, source, out);
                    const std::string end = Attribute(c, "dataRefEnd", &has);
                    if (has) out += Data(c, end, codes);
                } else if (name == "mrk") {
                    // An annotation is not part of the text, but what it encloses is. Its split
                    // forms, sm and em, are empty and add nothing, so they are passed over below.
                    Decode(c, codes, source, out);
                } else if (name != "sm" && name != "em") {
                    Fail(c, "element <" + name + "> inside <" + C(el->name) + ">");
                }
                continue;
            }
            if (name == "x" || name == "bx" || name == "ex") {
                bool has = false;
                const std::string equiv = Attribute(c, "equiv-text", &has);
                // emplace keeps the first text when an id occurs twice in the source.
                if (source && has) codes.sourceText.emplace(id, equiv);
                auto s = codes.sourceText.find(id);
                // In 1.2 the source's text for an id goes before the target's own equiv-text, so a
                // target code that repeats an id gives the source's placeholder even if its
                // equiv-text was altered. The target's own is used for ids the source does not
                // have.
                if (!source && s != codes.sourceText.end()) {
                    out += s->second;
                } else if (has) {
                    out += equiv;
                } else {
                    Fail(c, "inline code <" + name + " id=\"" + id + "\"> has no equiv-text, and the source no "
                            "code of its id");
                }
            } else if (name == "ph" || name == "bpt" || name == "ept" || name == "it") {
                // These hold the native code as their content, so the content is the placeholder
                // text.
                out += TextOf(c);
            } else if (name == "g" || name == "mrk") {
                // Only the content counts: a <g> has no text of its own that is read here, unlike
                // <pc> in 2.0.
                Decode(c, codes, source, out);
            } else {
                Fail(c, "element <" + name + "> inside <" + C(el->name) + ">");
            }
        }
    }

    // Whether a target's state calls for more work. "needs-review-translation" does, as does any
    // state other than the three listed; a target without a state does not, in contrast to 2.0,
    // where a missing state counts as "initial".
    static bool Fuzzy12(const std::string &state, bool hasState) {
        return hasState && state != "translated" && state != "signed-off" && state != "final";
    }

    // Reads one unit or trans-unit: first collects its parts in whatever order they stand, then
    // decodes all sources, then the targets. The number is set only if the id is a 16-bit number;
    // a unit of another kind of id keeps just its name and texts.
    IncomingUnit Read(const xmlNode *unit) const {
        IncomingUnit u;
        u.line = LineOf(unit);
        uint16_t number = 0;
        if (ParseU16(Attribute(unit, "id"), number)) u.number = number;
        bool named = false;
        const std::string name = Attribute(unit, version == XliffVersion::V2_0 ? "name" : "resname", &named);
        if (named) u.context = name;
        Codes codes;
        std::vector<const xmlNode *> sources, targets;
        bool fuzzy = false;
        // Only the "previous-source" note is taken back in; if there are several, the last one
        // counts.
        auto notesIn = [&](const xmlNode *parent) {
            for (const xmlNode *n = parent->children; n; n = n->next)
                if (IsElement(n, ns, "note") &&
                    Attribute(n, version == XliffVersion::V2_0 ? "category" : "from") == "previous-source")
                    u.previousSource = TextOf(n);
        };
        for (const xmlNode *c = unit->children; c; c = c->next) {
            if (version == XliffVersion::V2_0) {
                if (IsElement(c, ns, "notes")) {
                    notesIn(c);
                } else if (IsElement(c, ns, "originalData")) {
                    // Repeated ids overwrite: the last <data> of an id is the one used.
                    for (const xmlNode *d = c->children; d; d = d->next)
                        if (IsElement(d, ns, "data")) codes.data[Attribute(d, "id")] = TextOf(d);
                } else if (IsElement(c, ns, "segment") || IsElement(c, ns, "ignorable")) {
                    // A tool may have split the unit into segments, with the blanks between them
                    // as ignorables. Both add to the text, but only a segment can make the unit
                    // fuzzy, since an ignorable has no translation state.
                    const bool segment = IsElement(c, ns, "segment");
                    const xmlNode *source = nullptr, *target = nullptr;
                    for (const xmlNode *s = c->children; s; s = s->next) {
                        if (IsElement(s, ns, "source")) source = s;
                        if (IsElement(s, ns, "target")) target = s;
                    }
                    if (!source) Fail(c, "<" + std::string(C(c->name)) + "> without <source>");
                    sources.push_back(source);
                    // Null when there is no target; kept in the list and skipped when decoding.
                    targets.push_back(target);
                    bool hasState = false;
                    const std::string state = Attribute(c, "state", &hasState);
                    if (segment && target && (!hasState || state == "initial")) fuzzy = true;
                }
            } else {
                // Only direct children are looked at, so a <target> within an <alt-trans>
                // suggestion is not taken for the translation.
                if (IsElement(c, ns, "source")) sources.push_back(c);
                else if (IsElement(c, ns, "target")) {
                    targets.push_back(c);
                    bool hasState = false;
                    const std::string state = Attribute(c, "state", &hasState);
                    fuzzy = fuzzy || Fuzzy12(state, hasState);
                } else if (IsElement(c, ns, "note")) {
                    if (Attribute(c, "from") == "previous-source") u.previousSource = TextOf(c);
                }
            }
        }
        // An approved 1.2 unit is finished, whatever its target's state says.
        if (version == XliffVersion::V1_2 && Attribute(unit, "approved") == "yes") fuzzy = false;
        if (sources.empty()) Fail(unit, "unit without <source>");
        // All sources before any target, so that a code moved to another segment's target still
        // finds its source code.
        for (const xmlNode *s : sources) Decode(s, codes, true, u.source);
        bool anyTarget = false;
        for (const xmlNode *t : targets)
            if (t) {
                anyTarget = true;
                Decode(t, codes, false, u.target);
            }
        // A unit without any target is untranslated, not fuzzy.
        u.fuzzy = anyTarget && fuzzy;
        return u;
    }

    // A plural text's group (as ExportXliff writes it): one unit with its
    // forms by slot, each unit named by the number of its form.
    IncomingUnit ReadPlural(const xmlNode *group) const {
        const bool v2 = version == XliffVersion::V2_0;
        const std::string id = Attribute(group, "id");
        // The exporter writes 2.0 group ids as "g" and the text number, so "g120" gives 120; a 1.2
        // group has the bare number.
        std::string numberText = id;
        if (v2 && !numberText.empty() && numberText[0] == 'g') numberText.erase(0, 1);
        uint16_t first = 0;
        const bool numbered = ParseU16(numberText, first);
        // A 1.2 group of another tool's making (po2xliff: "de.po__%04__4")
        // is matched by its texts, as its units would be.
        if (!numbered && v2) Fail(group, "plural group \"" + id + "\" names no text number");
        IncomingUnit plural;
        plural.line = LineOf(group);
        if (numbered) plural.number = first;
        plural.plural = true;
        // One entry for each category from the start; a form the group does not have stays empty.
        plural.forms.assign(qvr::kPluralCategoryCount, std::string());
        bool named = false;
        const std::string name = Attribute(group, v2 ? "name" : "resname", &named);
        if (named) plural.context = name;
        bool sources[2] = {false, false};
        for (const xmlNode *c = group->children; c; c = c->next) {
            if (IsElement(c, ns, v2 ? "notes" : "note")) {
                for (const xmlNode *n = v2 ? c->children : c; n; n = v2 ? n->next : nullptr)
                    if (IsElement(n, ns, "note") && Attribute(n, v2 ? "category" : "from") == "previous-source")
                        plural.previousSource = TextOf(n);
                continue;
            }
            // Anything else in the group, such as elements of other namespaces, is passed over.
            if (!IsElement(c, ns, v2 ? "unit" : "trans-unit")) continue;
            const IncomingUnit form = Read(c);
            // 2.0: the unit's number gives its slot; 1.2: "F[i]" its form
            // number, mapped to a slot once the language is known
            // (ImportXliffUnits), its source kept for that.
            long slot = -1;
            if (v2) {
                // The distance from the group's number: in group "g120", unit 122 is slot 2. A
                // unit with no number, or one below the group's, comes out negative and is refused
                // below.
                slot = form.number ? long{*form.number} - long{first} : -1;
            } else {
                // Takes exactly the group's id, "[", one digit and "]": in group "120", unit
                // "120[1]" is form 1. This works for ids that are no number too.
                const std::string uid = Attribute(c, "id"), head = id + "[";
                if (uid.size() == head.size() + 2 && uid.compare(0, head.size(), head) == 0 && uid.back() == ']' &&
                    uid[head.size()] >= '0' && uid[head.size()] <= '5')
                    slot = uid[head.size()] - '0';
            }
            // Guards the index into forms below; a unit that fits no form stops the import instead
            // of being skipped.
            if (slot < 0 || slot >= static_cast<long>(qvr::kPluralCategoryCount))
                Fail(c, "unit \"" + Attribute(c, "id") + "\" of plural group \"" + Attribute(group, "id") +
                            "\" is none of its forms (" +
                            (v2 ? "text numbers " + std::to_string(first) + " to " + std::to_string(first + 5)
                                : id + "[0] to " + id + "[5]") +
                            ")");
            plural.forms[static_cast<size_t>(slot)] = form.target;
            // One fuzzy form makes the whole plural text fuzzy.
            plural.fuzzy = plural.fuzzy || form.fuzzy;
            if (!v2) {
                // 1.2: the singular in the first unit, the plural in the others.
                plural.formsByIndex = true;
                if (slot == 0) plural.source = form.source, sources[0] = true;
                else if (!sources[1]) plural.sourcePlural = form.source, sources[1] = true;
            } else if (slot == 0 && !sources[0]) {
                plural.source = form.source, sources[0] = true;
            } else if (slot > 0 && !sources[1]) {
                plural.sourcePlural = form.source, sources[1] = true;
            }
        }
        if (!sources[0])
            Fail(group, "plural group \"" + id + "\" has no unit of its " +
                            (v2 ? std::string("\"one\" form") : "first form (" + id + "[0])"));
        // A 1.2 group for a language with a single form has only unit [0], so no plural source was
        // met and the singular serves as both.
        if (!sources[1]) plural.sourcePlural = plural.source;
        return plural;
    }

    // Gathers units in document order, going down through body and ordinary groups. The plural
    // test has to come before the general group test, or the forms of a plural text would be read
    // as texts of their own.
    void Collect(const xmlNode *parent, std::vector<IncomingUnit> &units) const {
        const char *unitName = version == XliffVersion::V2_0 ? "unit" : "trans-unit";
        for (const xmlNode *c = parent->children; c; c = c->next) {
            if (IsElement(c, ns, unitName)) units.push_back(Read(c));
            else if (IsElement(c, ns, "group") &&
                     (version == XliffVersion::V2_0 ? Attribute(c, "type") == kPluralGroupType
                                                    : Attribute(c, "restype") == kPluralGroupRestype))
                units.push_back(ReadPlural(c));
            else if (IsElement(c, ns, "group") || IsElement(c, ns, "body")) Collect(c, units);
        }
    }
};

}  // namespace

std::string LanguageTagForId(int32_t id) {
    // Windows' name is a BCP 47 tag already, but for a sort order after it.
    std::string tag = id < 0 ? "" : qvr::LocaleNameOf(static_cast<uint32_t>(id));
    // "es-ES_tradnl" becomes "es-ES". Without an underscore find gives npos and the whole name
    // stays. A negative id or an empty name ends as "und", the tag for an undetermined language.
    tag = tag.substr(0, tag.find('_'));
    return tag.empty() ? "und" : tag;
}

void ExportXliff(const TextTable &table, const ExportXliffSettings &o, const IniConfig *ini, const std::string &path,
                 Diagnostics &diagnostics) {
    if (o.position >= table.languages.size())
        throw ToolError(table.file, 0, "no language position " + std::to_string(o.position) + " (the table has " +
                                           std::to_string(table.languages.size()) + ")");
    if (o.reference >= table.languages.size())
        throw ToolError(table.file, 0, "no reference position " + std::to_string(o.reference));
    // Without a configuration, or for a position it does not list, the language is "und". Reading
    // goes by the position notes, so the tag does not decide where texts are put back.
    auto tag = [&](size_t p) {
        return ini && p < ini->languages.size() ? LanguageTagForId(ini->languages[p].id) : std::string("und");
    };
    const bool v2 = o.version == XliffVersion::V2_0;

    XmlDocument doc(xmlNewDoc(X("1.0")));
    if (!doc.get()) throw std::bad_alloc();
    xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, X("xliff"), nullptr);
    if (!root) throw std::bad_alloc();
    xmlDocSetRootElement(doc.get(), root);
    Writer w{o.version, xmlNewNs(root, X(v2 ? kNs20 : kNs12), nullptr)};
    xmlSetNs(root, w.ns);
    SetAttribute(root, "version", v2 ? "2.0" : "1.2");
    xmlNodePtr file, body;
    if (v2) {
        SetAttribute(root, "srcLang", tag(o.reference));
        SetAttribute(root, "trgLang", tag(o.position));
        file = AddElement(root, w.ns, "file");
        SetAttribute(file, "id", "f1");
        SetAttribute(file, "original", o.original);
        SetAttribute(file, "canResegment", "no");
        // Sets xml:space="preserve" for all units below, so that leading, trailing and repeated
        // blanks of the texts count. In 1.2 each trans-unit gets it instead.
        xmlNodeSetSpacePreserve(file, 1);
        xmlNodePtr notes = AddElement(file, w.ns, "notes");
        w.AddNote(notes, kPositionNote, std::to_string(o.position));
        w.AddNote(notes, kReferenceNote, std::to_string(o.reference));
        body = file;
    } else {
        file = AddElement(root, w.ns, "file");
        SetAttribute(file, "original", o.original);
        SetAttribute(file, "source-language", tag(o.reference));
        SetAttribute(file, "target-language", tag(o.position));
        SetAttribute(file, "datatype", "plaintext");
        xmlNodePtr header = AddElement(file, w.ns, "header");
        xmlNodePtr tool = AddElement(header, w.ns, "tool");
        SetAttribute(tool, "tool-id", "mlgtool");
        SetAttribute(tool, "tool-name", "mlgtool");
        w.AddNote(header, kPositionNote, std::to_string(o.position));
        w.AddNote(header, kReferenceNote, std::to_string(o.reference));
        body = AddElement(file, w.ns, "body");
    }

    // The file a unit at a time: the frame of the document first, cut where
    // the units go, then each unit as libxml2 writes it there, let go once
    // written; the tree never holds more than one unit.
    const size_t level = v2 ? 2 : 3;
    // Stands where the units will go, so the serialized frame can be cut there. Its text has to
    // match the search below.
    xmlNodePtr marker = xmlNewDocComment(doc.get(), X("mlgtool-units"));
    if (!marker) throw std::bad_alloc();
    xmlAddChild(body, marker);
    const std::string frame = SerializeXml(doc);
    xmlUnlinkNode(marker);
    xmlFreeNode(marker);
    // A "<" in attribute values and text is written escaped, so nothing the caller passes in, such
    // as the original's name, can be mistaken for the marker.
    const size_t at = frame.find("<!--mlgtool-units-->");
    // The marker's line is the seam: everything before it is written now, everything after it at
    // the end, and the line itself only lends its indent to the units.
    const size_t lineStart = frame.rfind('\n', at) + 1;
    const std::string indent = frame.substr(lineStart, at - lineStart);
    AtomicFile out(path);
    out.Write(std::string_view(frame).substr(0, lineStart));
    // Writes a finished child of the body and frees it. The node must not be used afterwards, and
    // everything below it has to be complete by then.
    auto emit = [&](xmlNodePtr unit) {
        out.Write(indent + SerializeXmlNode(doc, unit, level) + "\n");
        xmlUnlinkNode(unit);
        xmlFreeNode(unit);
    };
    size_t units = 0;
    // One unit (trans-unit in 1.2) into `parent`: a text, or one form of a
    // plural text; `name` its key, `type` (2.0) what form it is.
    auto makeUnit = [&](xmlNodePtr parent, const std::string &number, const std::u16string &sourceText,
                        const std::optional<std::u16string> &targetText, bool stale, TextFormat format,
                        const std::vector<std::pair<const char *, std::string>> &notes,
                        const std::optional<std::string> &name, const std::string &type) {
        // A missing target gives no pieces and later no <target> element at all; an empty but
        // present one does get an element.
        const std::vector<Piece> source = Split(sourceText, format);
        const std::vector<Piece> target = targetText ? Split(*targetText, format) : std::vector<Piece>{};
        UnitCodes codes;
        if (v2) {
            xmlNodePtr unit = AddElement(parent, w.ns, "unit");
            SetAttribute(unit, "id", number);
            if (name) SetAttribute(unit, "name", *name);
            if (!type.empty()) SetAttribute(unit, "type", type);
            if (!notes.empty()) {
                xmlNodePtr n = AddElement(unit, w.ns, "notes");
                for (const auto &note : notes) w.AddNote(n, note.first, note.second);
            }
            // The segment first (it fills the data), then originalData
            // before it, where the schema wants it.
            xmlNodePtr segment = xmlNewDocNode(doc.get(), w.ns, X("segment"), nullptr);
            if (!segment) throw std::bad_alloc();
            // "initial" is what Read takes for fuzzy when a target is present, so a stale
            // translation comes back as fuzzy.
            SetAttribute(segment, "state", targetText && !stale ? "translated" : "initial");
            w.AddContent(AddElement(segment, w.ns, "source"), source, codes, true);
            if (targetText) w.AddContent(AddElement(segment, w.ns, "target"), target, codes, false);
            if (!codes.data.empty()) {
                xmlNodePtr data = AddElement(unit, w.ns, "originalData");
                for (size_t i = 0; i < codes.data.size(); ++i) {
                    xmlNodePtr d = AddElement(data, w.ns, "data");
                    SetAttribute(d, "id", "d" + std::to_string(i + 1));
                    // Placeholder texts may hold characters XML cannot; here they can be written
                    // as <cp/>, and TextOf reads them back.
                    AddText20(d, w.ns, codes.data[i]);
                }
            }
            xmlAddChild(unit, segment);
            return unit;
        }
        xmlNodePtr unit = AddElement(parent, w.ns, "trans-unit");
        SetAttribute(unit, "id", number);
        if (name) SetAttribute(unit, "resname", *name);
        // 1.2 tools count a translation as done only when its unit is
        // approved (translate-toolkit, Okapi); a stale one is not.
        if (targetText && !stale) SetAttribute(unit, "approved", "yes");
        xmlNodeSetSpacePreserve(unit, 1);
        w.AddContent(AddElement(unit, w.ns, "source"), source, codes, true);
        if (targetText) {
            xmlNodePtr t = AddElement(unit, w.ns, "target");
            SetAttribute(t, "state", stale ? "needs-review-translation" : "translated");
            w.AddContent(t, target, codes, false);
        }
        for (const auto &note : notes) w.AddNote(unit, note.first, note.second);
        return unit;
    };
    ForEachExportUnit(table, o.position, o.reference, [&](ExportUnit &e) {
        const std::string number = std::to_string(e.number);
        // An unpaired surrogate is no character, and <cp/> cannot name one either (AppendCp
        // refuses it), so it rules a text out in both versions. Other non-XML characters rule it
        // out only in 1.2: a text with U+0001 is exported to 2.0 and left out of 1.2 with a
        // warning.
        bool lone = mlgw::FindUnpairedSurrogate(e.source) != std::u16string::npos ||
                    (e.target && mlgw::FindUnpairedSurrogate(*e.target) != std::u16string::npos);
        bool unsafe = !XmlSafe(e.source) || (e.target && !XmlSafe(*e.target));
        // One form that cannot be written leaves out the whole plural text, so a group is not
        // exported with a form silently missing.
        if (e.plural) {
            lone = lone || mlgw::FindUnpairedSurrogate(e.sourcePlural) != std::u16string::npos;
            unsafe = unsafe || !XmlSafe(e.sourcePlural);
            for (const auto &f : e.forms)
                if (f) {
                    lone = lone || mlgw::FindUnpairedSurrogate(*f) != std::u16string::npos;
                    unsafe = unsafe || !XmlSafe(*f);
                }
        }
        if (lone || (!v2 && unsafe)) {
            diagnostics.Warn(table.file, 0, "text " + number + " holds " +
                                                (lone ? std::string("an unpaired surrogate")
                                                      : std::string("a character XML 1.0 cannot hold (XLIFF 2.0 "
                                                                    "carries it)")) +
                                                ", which XLIFF " + (v2 ? "2.0" : "1.2") + " cannot carry; left out");
            return;
        }
        // Counts only texts that are really written; the check for an empty export depends on it.
        ++units;
        // The notes: the translator's note, the key, and what a stale
        // translation was made from.
        std::vector<std::pair<const char *, std::string>> notes;
        bool changed = false;
        if (e.info && e.info->note) notes.emplace_back("description", NoteText(*e.info->note, &changed));
        if (e.info && e.info->key) notes.emplace_back("key", NoteText(*e.info->key, &changed));
        if (e.info && e.info->context) notes.emplace_back("context", NoteText(*e.info->context, &changed));
        if (changed)
            diagnostics.Warn(table.file, 0, "text " + number + ": characters of its note or key that XML cannot hold "
                                            "are written as U+FFFD");
        // Written exactly or not at all. Replacing characters, as is done for the other notes,
        // would give a text the translation was not made from.
        if (e.stale && e.previous) {
            if (XmlSafe(*e.previous) && mlgw::FindUnpairedSurrogate(*e.previous) == std::u16string::npos)
                notes.emplace_back("previous-source", mlgw::Utf16ToUtf8(*e.previous));
            else
                diagnostics.Warn(table.file, 0, "text " + number + ": the reference text its stale translation was "
                                                "made from holds characters a note cannot carry; left out");
        }
        // The key goes out twice: as a note and as the unit's name. Only the name is read back, as
        // the unit's context. The warning about replaced characters has been given above, so
        // `changed` is no longer looked at.
        std::optional<std::string> key;
        if (e.info && e.info->key) key = NoteText(*e.info->key, &changed);
        if (!e.plural) {
            emit(makeUnit(body, number, e.source, e.target, e.stale, e.format.format, notes, key, ""));
            return;
        }
        // A plural text: a group of one unit per form of the language, in
        // gettext's order of the forms. 1.2: gettext's plural group as
        // translate-toolkit and other tools read and write it, units "F[0]",
        // "F[1]", ... for msgstr[0], msgstr[1], ..., the first with the
        // reference's singular as source, the others with its plural; 2.0
        // has no such convention: each unit is named by the number of its
        // form, its category the unit's type, the "one" form with the
        // singular as source, the others with the plural.
        xmlNodePtr group = AddElement(body, w.ns, "group");
        if (v2) {
            SetAttribute(group, "id", "g" + number);
            if (key) SetAttribute(group, "name", *key);
            SetAttribute(group, "type", kPluralGroupType);
            if (!notes.empty()) {
                xmlNodePtr n = AddElement(group, w.ns, "notes");
                for (const auto &note : notes) w.AddNote(n, note.first, note.second);
            }
        } else {
            SetAttribute(group, "id", number);
            if (key) SetAttribute(group, "resname", *key);
            SetAttribute(group, "restype", kPluralGroupRestype);
            for (const auto &note : notes) w.AddNote(group, note.first, note.second);
        }
        qvr::PluralCategory category;
        // PluralCategoryOfForm turns form number i into its category and ends the loop when the
        // language has no form i, even if `forms` is longer.
        for (unsigned i = 0; i < e.forms.size() && qvr::PluralCategoryOfForm(e.categories, i, &category); ++i) {
            const bool one = category == qvr::PluralCategory::one;
            // With text number 120, a category in slot 3 and form number 2, the id is "123" in 2.0
            // and "120[2]" in 1.2. ReadPlural undoes both patterns.
            const std::string id = v2 ? std::to_string(e.number + qvr::PluralSlot(category))
                                      : number + "[" + std::to_string(i) + "]";
            // 1.2 as gettext's plural group: the singular is the first
            // unit's source, the plural the others'.
            const bool singular = v2 ? one : i == 0;
            // The notes and the key are on the group, so the forms get none. The type is used only
            // in 2.0; makeUnit ignores it for 1.2.
            makeUnit(group, id, singular ? e.source : e.sourcePlural, e.forms[i], e.stale, e.format.format, {},
                     std::nullopt, std::string(kPluralFormTypePrefix) + qvr::PluralCategoryName(category));
        }
        // The forms were added to the group, not emitted, so the group is written and freed as a
        // whole.
        emit(group);
    }, ini);
    uint16_t pluralFirst = 0;
    qvr::PluralCategory pluralCategory;
    // Export goes by the reference's texts, so one that exists only in the target language would
    // go missing unnoticed. Numbers that are forms of a plural text are not reported: the target
    // language may use a category the reference does not, and that form is written with its group.
    for (const auto &entry : table.languages[o.position].texts)
        if (!table.languages[o.reference].texts.count(entry.first) &&
            !PluralFormOf(table, entry.first, &pluralFirst, &pluralCategory))
            diagnostics.Warn(table.file, 0, "text " + std::to_string(entry.first) + " of position " +
                                                std::to_string(o.position) + " has no reference text; left out");
    // Both schemas want at least one unit in a file (1.2: in a body).
    if (units == 0) throw ToolError(table.file, 0, "no text to export: the reference has none XLIFF can carry");
    // The rest of the frame, from the line after the marker: the closing tags of the elements left
    // open at the start.
    out.Write(std::string_view(frame).substr(frame.find('\n', at) + 1));
    out.Commit();
}

// Needs no table, so what depends on one is left open: the position's range and the reference
// note's value are checked in ImportXliffUnits.
XliffUnits ReadXliffUnits(const std::string &path, const ImportXliffSettings &o) {
    const XmlDocument doc = ParseXmlFile(path);
    const xmlNode *root = doc.Root();
    XliffVersion version;
    if (IsElement(root, kNs20, "xliff")) {
        version = XliffVersion::V2_0;
    } else if (IsElement(root, kNs12, "xliff")) {
        version = XliffVersion::V1_2;
    } else {
        const std::string ns = root && root->ns && root->ns->href ? C(root->ns->href) : "";
        throw ToolError(path, LineOf(root), "not an XLIFF 2.0 or 1.2 file: the root element is <" +
                                                std::string(root ? C(root->name) : "") + ">" +
                                                (ns.empty() ? std::string(" in no namespace") : " in " + ns));
    }
    const char *ns = version == XliffVersion::V2_0 ? kNs20 : kNs12;
    const xmlNode *file = nullptr;
    size_t files = 0;
    for (const xmlNode *c = root->children; c; c = c->next)
        if (IsElement(c, ns, "file") && files++ == 0) file = c;
    if (files != 1)
        throw ToolError(path, LineOf(root), "the file holds " + std::to_string(files) +
                                                " <file> elements; mlgtool takes one language pair per file");

    // The file's own notes.
    std::map<std::string, std::string> fileNotes;
    // 2.0 has these notes directly in <notes> under the file, 1.2 in its <header>. If a note of
    // the same kind is repeated, emplace keeps the first.
    const xmlNode *notesParent = nullptr;
    for (const xmlNode *c = file->children; c; c = c->next)
        if (IsElement(c, ns, version == XliffVersion::V2_0 ? "notes" : "header")) notesParent = c;
    if (notesParent)
        for (const xmlNode *n = notesParent->children; n; n = n->next)
            if (IsElement(n, ns, "note"))
                fileNotes.emplace(Attribute(n, version == XliffVersion::V2_0 ? "category" : "from"),
                                  XmlText(n, path));
    XliffUnits read;
    read.path = path;
    const auto positionNote = fileNotes.find(kPositionNote);
    // A position given by the caller goes before the note, which then may be missing or malformed.
    // This is how files from other tools, without the note, can be read.
    if (o.position >= 0) {
        read.position = static_cast<size_t>(o.position);
    } else {
        uint16_t p;
        if (positionNote == fileNotes.end())
            throw ToolError(path, 0, "the file has no X-MLG-Position note (it was not made by mlgtool "
                                     "xliff-export); name the language with --lang");
        if (!ParseU16(positionNote->second, p))
            throw ToolError(path, 0, "X-MLG-Position \"" + positionNote->second + "\" is no position");
        read.position = p;
    }
    const auto referenceNote = fileNotes.find(kReferenceNote);
    // Kept as text and left unset when missing; ImportXliffUnits then takes position 0 as the
    // reference.
    if (referenceNote != fileNotes.end()) read.reference = referenceNote->second;
    UnitReader{path, version, ns}.Collect(file, read.units);
    return read;
}

// Puts units already read into the table. `read` stays unchanged, since the forms are reordered in
// a copy, so the same units can be imported more than once.
XliffImportResult ImportXliffUnits(const XliffUnits &read, const ImportXliffSettings &o, TextTable &table,
                                   Diagnostics &diagnostics) {
    const std::string &path = read.path;
    if (read.position >= table.languages.size())
        throw ToolError(path, 0, "language position " + std::to_string(read.position) + " is not in " + table.file +
                                     " (" + std::to_string(table.languages.size()) + " languages)");
    uint16_t reference = 0;
    if (read.reference && (!ParseU16(*read.reference, reference) || reference >= table.languages.size()))
        throw ToolError(path, 0, "X-MLG-Reference \"" + *read.reference + "\" is no position of " + table.file);
    ImportSettings settings;
    settings.position = read.position;
    settings.reference = reference;
    settings.useFuzzy = o.useFuzzy;
    settings.keepStates = o.keepStates;
    settings.verbose = o.verbose;
    // The forms of a plural group come by slot: the language's categories
    // take theirs. Those of a 1.2 group come in gettext's order of the
    // language's categories: put by slot here.
    const qvr::PluralCategorySet categories = CategoriesOfPosition(o.ini, read.position);
    // The category's enum value is taken as its slot here, while the reordering below asks
    // PluralSlot; the two have to agree, or forms would be looked up in the wrong place.
    for (unsigned slot = 0; slot < qvr::kPluralCategoryCount; ++slot) {
        const qvr::PluralCategory c = static_cast<qvr::PluralCategory>(slot);
        if (categories & qvr::PluralBit(c)) settings.formOf[c] = slot;
    }
    std::vector<IncomingUnit> units = read.units;
    for (IncomingUnit &u : units) {
        // Single texts and 2.0 groups need no change: the forms of the latter were placed by slot
        // when read.
        if (!u.plural || !u.formsByIndex) continue;
        std::vector<std::string> bySlot(qvr::kPluralCategoryCount);
        qvr::PluralCategory c;
        // For a language whose forms are one, few and many in that order, "F[1]" moves to the slot
        // of few. Forms beyond those the language has are dropped, and slots without a form stay
        // empty.
        for (unsigned i = 0; i < u.forms.size() && qvr::PluralCategoryOfForm(categories, i, &c); ++i)
            bySlot[qvr::PluralSlot(c)] = u.forms[i];
        u.forms = std::move(bySlot);
        // The forms are by slot now; left set, the flag would no longer match their order.
        u.formsByIndex = false;
    }
    XliffImportResult result;
    result.position = read.position;
    result.report = ImportUnitsAndNote(table, units, settings, path, diagnostics);
    return result;
}

XliffImportResult ImportXliff(const std::string &path, const ImportXliffSettings &o, TextTable &table,
                              Diagnostics &diagnostics) {
    // The file is read completely before the table is touched, so one that cannot be parsed leaves
    // the table as it was.
    return ImportXliffUnits(ReadXliffUnits(path, o), o, table, diagnostics);
}

}  // namespace mlgtool
