/*
 * Prints an already parsed MlgImage as text: the header fields and the block offset table first,
 * then the blocks with their records, then the faults. A field is listed only if the image has it,
 * so a cut-off file gives a shorter listing. FormatListing puts the fields through Line for the
 * offset columns and the record texts through QuoteText.
 */
#include "listing.h"

#include <cstdio>

#include "text/utf8_char.h"

namespace mlgtool {

namespace {

std::string Line(uint64_t offset, const std::string &what) {
    // Room for the largest offset: 20 digits, 2 blanks, 18 for the hexadecimal form and 2 blanks
    // make 42 characters, and then the final zero.
    char buf[48];
    std::snprintf(buf, sizeof buf, "%10llu  0x%08llx  ", static_cast<unsigned long long>(offset),
                  static_cast<unsigned long long>(offset));
    return buf + what + "\n";
}

}  // namespace

std::string QuoteText(const std::u16string &t) {
    std::string out = "\"";
    for (size_t i = 0; i < t.size(); ++i) {
        const char16_t c = t[i];
        char buf[16];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned>(c));
            out += buf;
        } else {
            // A character as UTF-8 (a surrogate pair as one); an unpaired
            // surrogate as its number.
            size_t taken = 1;
            const uint32_t codePoint = TextUtf16Next(t.data() + i, t.size() - i, &taken);
            if (TextIsSurrogate(codePoint)) {
                std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(codePoint));
                out += buf;
            } else {
                unsigned char bytes[kTextUtf8MaxBytes];
                // The length comes from the encoder, as `bytes` has no closing zero.
                out.append(reinterpret_cast<const char *>(bytes), TextUtf8Encode(codePoint, bytes));
            }
            // The loop adds one more: for the pair D83D DE00 `taken` is 2, so i moves on by 2 in
            // all.
            i += taken - 1;
        }
    }
    return out + "\"";
}

std::string FormatListing(const mlgw::MlgImage &image, const std::string &file, long position) {
    std::string out = file + ": " + std::to_string(image.size) + " bytes\n";
    out += "    offset         hex  field\n";
    if (image.size >= 2) out += Line(0, std::string("magic ") + (image.magicOk ? "\"QV\"" : "(not \"QV\")"));
    if (image.size >= 6) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "not read: %08lx", static_cast<unsigned long>(image.reserved));
        out += Line(2, buf);
    }
    if (image.hasBound) {
        out += Line(6, "language bound " + std::to_string(image.bound) + " (positions 0 to " +
                           std::to_string(image.bound) + ")");
        // The whole table is listed even when `position` names one block. Entries take 4 bytes
        // each from offset 8, so position 3 has its entry at 20.
        for (size_t p = 0; p < image.blocks.size(); ++p)
            if (image.blocks[p].hasEntry)
                out += Line(8 + 4 * uint64_t{p}, "block offset of position " + std::to_string(p) + ": " +
                                                     std::to_string(image.blocks[p].offset));
    }
    for (size_t p = 0; p < image.blocks.size(); ++p) {
        // The sign is tested first, because -1 as size_t would match no block.
        if (position >= 0 && static_cast<size_t>(position) != p) continue;
        const mlgw::MlgReadBlock &b = image.blocks[p];
        if (!b.hasHeader) continue;
        out += "block of position " + std::to_string(p) + (b.loads ? "" : " (does not load)") + "\n";
        out += Line(b.offset, "block language " + std::to_string(b.language) + ", text count " +
                                  std::to_string(b.count));
        for (size_t i = 0; i < b.records.size(); ++i) {
            const mlgw::MlgReadRecord &r = b.records[i];
            // The length is in UTF-16 code units, so a surrogate pair counts as 2.
            out += Line(r.offset, "record " + std::to_string(i) + ": aux " + std::to_string(r.aux) + ", number " +
                                      std::to_string(r.number) + ", length " + std::to_string(r.text.size()) +
                                      ": " + QuoteText(r.text));
        }
    }
    // A fault with a negative position belongs to no single block and is shown whatever `position`
    // asks for.
    for (const mlgw::MlgFault &f : image.faults)
        if (position < 0 || f.position < 0 || f.position == position)
            out += Line(f.offset, "fault: " + f.message + " [" + f.code + "]");
    return out;
}

}  // namespace mlgtool
