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

// The example with text 9 of position 1 replaced by "Anders": written over a
// file on disk, it tells a lookup that loaded again from one that did not.
inline std::vector<uint8_t> ChangedExampleMlg() {
    std::vector<mlgw::MlgBlock> blocks = ExampleBlocks();
    blocks[1].records[2].text = U16("Anders");
    return mlgw::WriteMlg(blocks);
}

// A handle of the calling thread, made through the exports. When it goes, the
// shared INI override is switched off again (an INI path that names no file
// does that) and the handle is released, so that no test leaves state behind
// for the next one.
class Session {
  public:
    Session() : handle_(InitializeQVRlagTls()) {}
    ~Session() {
        if (handle_ == QVRLANGW_INVALID_HANDLE) return;
        SwitchOverrideOff();
        UnInitializeQVRlagTls(handle_);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    TlsHandle handle() const { return handle_; }
    int32_t UseIni(const std::string &path) { return SetInitQVRlagIniFileW(handle_, Wide(path).c_str()); }
    int32_t UseMlg(const std::string &path) { return SetMLGFile(handle_, Wide(path).c_str()); }
    void SwitchOverrideOff() {
        TempDir empty;
        SetInitQVRlagIniFileW(handle_, Wide(empty.Path("absent.ini")).c_str());
    }

    // Text `number` as UTF-8 through GetLanguageStringW, or "<0>" when the
    // lookup answers 0.
    std::string Text(uint32_t number) {
        QvrWChar buffer[512];
        if (GetLanguageStringW(handle_, number, buffer, 511) != 1) return "<0>";
        return ToUtf8(WString(buffer));
    }

  private:
    TlsHandle handle_;
};

}  // namespace qvrtest

#endif
