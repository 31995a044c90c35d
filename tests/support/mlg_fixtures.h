// Small MLG and INI fixtures shared by the string table tests (header only).
//
// The example MLG file has two blocks:
//   position 0: (aux 0, number 7, "No"), (aux 258, number 3, "Yes")
//   position 1: (3, "Ja"), (7, "Nein"), (9, "Größe")
// The example INI file lists English (1033, code page 1252) at position 0 and
// Deutsch (0x0407 = 1031, code page 1252) at position 1, position 1 active.
//
// INI texts are written the way the Windows profile functions leave a file
// they have rewritten (CRLF line ends, a final CRLF, no blank lines, no blanks
// around '='), so that a write of "DefaultLanguage" changes the value bytes
// and nothing else on either platform, and a test can compare whole files.
#ifndef QVR_MLG_FIXTURES_H
#define QVR_MLG_FIXTURES_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mlg_writer.h"
#include "test_support.h"

namespace qvrtest {

// UTF-8 test text as the writer's code units.
inline std::u16string U16(const std::string &utf8) {
    WString w = FromUtf8(utf8);
    return std::u16string(w.begin(), w.end());
}

// The platform's UTF-16 string of a UTF-8 path or text.
inline WString Wide(const std::string &utf8) { return FromUtf8(utf8); }

// A zero-terminated UTF-16 text from a buffer, for messages and comparisons.
inline std::string Utf8Of(const QvrWChar *text) { return ToUtf8(WString(text)); }

inline mlgw::MlgRecord Rec(uint16_t number, const std::string &utf8, uint16_t aux = 0) {
    mlgw::MlgRecord r;
    r.aux = aux;
    r.number = number;
    r.text = U16(utf8);
    return r;
}

inline std::vector<mlgw::MlgBlock> ExampleBlocks() {
    std::vector<mlgw::MlgBlock> blocks(2);
    blocks[0].records = {Rec(7, "No"), Rec(3, "Yes", 258)};
    blocks[1].records = {Rec(3, "Ja"), Rec(7, "Nein"), Rec(9, "Größe")};
    return blocks;
}

inline std::vector<uint8_t> ExampleMlg() { return mlgw::WriteMlg(ExampleBlocks()); }

// One language section of an INI fixture; the values are written as given.
struct IniLanguage {
    std::string name;
    std::string id;
    std::string acp;
};

// An INI text in the normal form described above.
inline std::string MakeIni(const std::string &numberLangs, const std::string &defaultLanguage,
                           const std::vector<IniLanguage> &languages) {
    std::string ini = "[main]\r\nNumberLangs=" + numberLangs + "\r\nDefaultLanguage=" + defaultLanguage + "\r\n";
    for (size_t i = 0; i < languages.size(); ++i) {
        char section[32];
        std::snprintf(section, sizeof section, "[Lang%03u]\r\n", static_cast<unsigned>(i));
        ini += section;
        ini += "NAME=" + languages[i].name + "\r\nID=" + languages[i].id + "\r\nACP=" + languages[i].acp + "\r\n";
    }
    return ini;
}

// The example list with "DefaultLanguage" holding `defaultLanguage`.
inline std::string ExampleIni(const std::string &defaultLanguage = "1") {
    return MakeIni("2", defaultLanguage,
                   {{"English", "1033", "1252"}, {"Deutsch // de", "0x0407", "1252 // ANSI"}});
}

}  // namespace qvrtest

#endif
