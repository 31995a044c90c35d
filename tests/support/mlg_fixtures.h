// The MLG fixtures of every test (header only): the example file, as blocks
// for the writer and as its bytes written out by hand, defective variants of
// it with the fault the loader meets and where, and files whose texts tell
// which block they came from.
//
// The example MLG file has two blocks, 90 bytes in all:
//   position 0: (aux 0, number 7, "No"), (aux 258, number 3, "Yes"),
//               deliberately unsorted
//   position 1: (3, "Ja"), (7, "Nein"), (9, "Größe")
#ifndef QVR_MLG_FIXTURES_H
#define QVR_MLG_FIXTURES_H

#include <cstdint>
#include <functional>
#include <optional>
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

// The writer's code units as the platform's UTF-16 string.
inline WString ToWString(const std::u16string &s) { return WString(s.begin(), s.end()); }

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

// The example's bytes, written out by hand.
inline std::vector<uint8_t> ExampleBytes() {
    return {
        'Q',  'V',  0x00, 0x00, 0x00, 0x00, 0x00, 0x01,                          // magic, not read, bound
        0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x2C,                          // offsets 16, 44
        0x00, 0x00, 0x00, 0x00, 0x00, 0x02,                                      // block 0: language, count
        0x00, 0x00, 0x00, 0x07, 0x00, 0x02, 0x4E, 0x00, 0x6F, 0x00,              // 0, 7, "No"
        0x01, 0x02, 0x00, 0x03, 0x00, 0x03, 0x59, 0x00, 0x65, 0x00, 0x73, 0x00,  // 258, 3, "Yes"
        0x00, 0x01, 0x00, 0x00, 0x00, 0x03,                                      // block 1
        0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x4A, 0x00, 0x61, 0x00,              // "Ja"
        0x00, 0x00, 0x00, 0x07, 0x00, 0x04, 0x4E, 0x00, 0x65, 0x00, 0x69, 0x00, 0x6E, 0x00,  // "Nein"
        0x00, 0x00, 0x00, 0x09, 0x00, 0x05, 0x47, 0x00, 0x72, 0x00, 0xF6, 0x00, 0xDF, 0x00, 0x65, 0x00,
    };
}

struct ExpectedFault {
    std::string code;
    uint64_t offset;
    int position;  // -1 for the file as a whole
};

struct DefectCase {
    const char *name;
    std::function<std::vector<uint8_t>()> make;
    std::vector<ExpectedFault> faults;  // exactly these, in this order
    std::vector<int> loading;           // positions that still load
};

// The first `n` bytes of the example.
inline std::vector<uint8_t> ExamplePrefix(size_t n) {
    std::vector<uint8_t> b = ExampleBytes();
    b.resize(n);
    return b;
}

inline std::vector<DefectCase> DefectCases() {
    using mlgw::MlgWriteOptions;
    auto withOptions = [](std::function<void(std::vector<mlgw::MlgBlock> &, MlgWriteOptions &)> edit) {
        return [edit] {
            std::vector<mlgw::MlgBlock> blocks = ExampleBlocks();
            MlgWriteOptions o;
            edit(blocks, o);
            return mlgw::WriteMlg(blocks, o);
        };
    };
    return {
        {"empty file", [] { return ExamplePrefix(0); }, {{"bad-magic", 0, -1}, {"no-bound", 6, -1}}, {}},
        {"one byte", [] { return ExamplePrefix(1); }, {{"bad-magic", 0, -1}, {"no-bound", 6, -1}}, {}},
        {"magic only", [] { return ExamplePrefix(2); }, {{"no-bound", 6, -1}}, {}},
        {"seven bytes", [] { return ExamplePrefix(7); }, {{"no-bound", 6, -1}}, {}},
        {"magic in small letters", withOptions([](auto &, MlgWriteOptions &o) { o.magic = {{'q', 'v'}}; }),
         {{"bad-magic", 0, -1}}, {}},
        {"header only, no offset table", [] { return ExamplePrefix(8); }, {{"offset-entry-past-end", 6, 0}}, {}},
        {"offset past the end", withOptions([](auto &, MlgWriteOptions &o) { o.offsets = {std::nullopt, 1000u}; }),
         {{"block-header-past-end", 12, 1}}, {0}},
        {"block header cut short", withOptions([](auto &, MlgWriteOptions &o) { o.offsets = {86u}; }),
         {{"block-header-past-end", 8, 0}}, {1}},
        {"block language not the position",
         withOptions([](auto &b, MlgWriteOptions &) { b[1].language = 0; }), {{"block-language", 44, 1}}, {0}},
        {"both offsets name block 0", withOptions([](auto &, MlgWriteOptions &o) { o.offsets = {16u, 16u}; }),
         {{"block-language", 16, 1}}, {0}},
        {"bound above the blocks", withOptions([](auto &, MlgWriteOptions &o) { o.bound = 2; }),
         // Entry 2 reads block 0's first four bytes: offset 0, where "QV" is no language 2.
         {{"block-language", 0, 2}}, {0, 1}},
        {"text count 4294967295", withOptions([](auto &b, MlgWriteOptions &) { b[1].count = 0xFFFFFFFFu; }),
         {{"count-too-large", 46, 1}}, {0}},
        {"one record more than written", withOptions([](auto &b, MlgWriteOptions &) { b[1].count = 4; }),
         {{"record-header-past-end", 46, 1}}, {0}},
        {"last text one unit too long",
         withOptions([](auto &b, MlgWriteOptions &) { b[1].records[2].length = 6; }), {{"text-past-end", 78, 1}},
         {0}},
        {"file cut inside the last text", [] { return ExamplePrefix(89); }, {{"text-past-end", 78, 1}}, {0}},
        {"two faults in two blocks",
         withOptions([](auto &b, MlgWriteOptions &) {
             b[0].count = 1000;
             b[1].language = 7;
         }),
         {{"count-too-large", 18, 0}, {"block-language", 44, 1}}, {}},
        {"bad magic and a bad block",
         withOptions([](auto &b, MlgWriteOptions &o) {
             o.magic = {{'V', 'Q'}};
             b[1].records[2].length = 100;
         }),
         {{"bad-magic", 0, -1}, {"text-past-end", 78, 1}}, {}},
    };
}

// The example with text 9 of position 1 replaced by "Anders": written over a
// file on disk, it tells a lookup that loaded again from one that did not.
inline std::vector<uint8_t> ChangedExampleMlg() {
    std::vector<mlgw::MlgBlock> blocks = ExampleBlocks();
    blocks[1].records[2].text = U16("Anders");
    return mlgw::WriteMlg(blocks);
}

// The text of number 1 in the MLG block of `position`: every block says which
// position it is, so a lookup shows which block was read.
inline std::u16string BlockText(int position) {
    std::string s = "block " + std::to_string(position);
    return std::u16string(s.begin(), s.end());
}

// An MLG file with `blocks` blocks; block k holds text 1 = BlockText(k) and
// text 2 = "two".
inline std::vector<uint8_t> PositionMlg(int blocks) {
    std::vector<mlgw::MlgBlock> out;
    for (int k = 0; k < blocks; ++k) {
        mlgw::MlgBlock block;
        block.records.push_back({0, 1, BlockText(k), std::nullopt});
        block.records.push_back({0, 2, u"two", std::nullopt});
        out.push_back(block);
    }
    return mlgw::WriteMlg(out);
}

}  // namespace qvrtest

#endif
