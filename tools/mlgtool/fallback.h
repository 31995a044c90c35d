// Fallback: which language's texts fill a language's missing texts.
//
// A language section of the INI file may carry FALLBACK, a comma-separated
// list of positions ("FALLBACK=2,0"): the languages whose texts fill this
// language's missing texts, in order. The library ignores keys it does not
// know; the tool reads this one through the library's own INI reader and
// value rules (a "//" comment is cut, blanks collapsed), each position in
// decimal or "0x" hexadecimal. A language without FALLBACK, and every
// language when there is no INI file, takes position 0's texts.
//
// Chains are followed through: a language takes a text as its first chain
// language shows it after that one's own filling, so a chain may not come
// back to where it started (a loop is an error).
//
// `build --fill-missing` fills each language's missing texts from its chain,
// else from position 0; a text that none of them has stays missing. The
// texts of a plural text (plural.md: six numbers F+0 ... F+5, one per
// category) are filled form by form: a form of the language's category set
// that it lacks comes from the same category of the first chain language
// that has the text, else from that language's "other" form (F+1).
//
// An MLG file made with --fill-missing says which of its texts were filled:
// a list after its last block, found through the header's bytes 2 to 5,
// neither of which the library reads (the layout: src/strings/mlg_format.h,
// kMlgFill*). `dump`, `stats`, `check` and the exports read it, so that no
// filled text passes for a translation.
#ifndef MLGTOOL_FALLBACK_H
#define MLGTOOL_FALLBACK_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ini_file.h"
#include "mlg_reader.h"
#include "mlg_writer.h"
#include "text_table.h"

namespace mlgtool {

struct FallbackChain {
    std::vector<size_t> positions;  // in order; empty: position 0 only
};

// The chain of every language of `ini`, by position. ToolError naming the
// INI file and the line of the key: a value that is not a list of positions,
// a position outside the list, one named twice, a language that names
// itself, chains that come back to where they started.
std::vector<FallbackChain> ReadFallbackChains(const IniConfig &ini);

// Whether some language of the chains has a FALLBACK key.
bool AnyChainGiven(const std::vector<FallbackChain> &chains);

// The plural texts of a table and the categories of each language, for
// filling their forms; empty: no plural texts (every number on its own).
struct PluralForms {
    std::set<uint16_t> firsts;             // F of every plural text
    std::vector<uint8_t> categoryMasks;    // per position: bit s set when slot s (0 one ... 5 many) is in its set
};

// One text a build fills: taken from `from`, the language whose own text it is.
struct FilledText {
    size_t from = 0;
    uint16_t sourceNumber = 0;  // the number it was taken from (F+1 for an "other" form standing in)
};

// Per position: number -> where its text comes from.
using FillPlan = std::vector<std::map<uint16_t, FilledText>>;

// Which texts `build --fill-missing` would fill in `table`: the function the
// report and the statistics ask. `chains` by position; positions it does not
// cover (no INI) fall back to 0.
FillPlan PlanFill(const TextTable &table, const std::vector<FallbackChain> &chains,
                  const PluralForms &plural = PluralForms());

// The texts of `table` that a build fills, for the report and the figures:
// those an MLG file lists as filled (TableLanguage::filled) when it lists
// any, else those build --fill-missing would fill with the chains of `ini`
// (without one: from position 0). ToolError for a bad FALLBACK key.
FillPlan TextsABuildFills(const TextTable &table, const IniConfig *ini);

// Puts the planned texts into the table (with the aux of the text they copy).
void ApplyFill(TextTable &table, const FillPlan &plan);

// "position 2 (Français): 3 texts filled (2 from position 1, 1 from position 0)".
std::string DescribeFill(const TextTable &table, const FillPlan &plan, size_t position);

// The filled-text list of an MLG file (the layout above), to put after its
// last block, with the file's size before it in the header's bytes 2 to 5.
std::vector<uint8_t> FillMarkBytes(const FillPlan &plan);

// The MLG file of `blocks`, with the list of the texts `filled` names after
// its last block when there are any (else just the blocks). MlgWriteError
// when the file would reach 512 MiB.
std::vector<uint8_t> WriteMlgWithFillMarks(const std::vector<mlgw::MlgBlock> &blocks, const FillPlan &filled);

// Per position: number -> the position its text came from.
using FillMarks = std::vector<std::map<uint16_t, size_t>>;

// The filled texts an MLG file lists, `reserved` being its header's bytes 2
// to 5; none for a file without the list or whose list is not whole.
FillMarks ReadFillMarks(mlgw::MlgBytes &bytes, uint32_t reserved);

// Takes the texts a table read from an MLG file marks as filled out of it
// (TableLanguage::filled), so that what remains are its translations; the
// number taken out of each position.
std::vector<size_t> DropFilled(TextTable &table);

}  // namespace mlgtool

#endif
