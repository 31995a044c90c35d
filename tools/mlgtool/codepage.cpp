#include "codepage.h"

#include <cerrno>
#include <iconv.h>
#include <string>
#include <vector>

namespace mlgtool {

const char *IconvCodePageName(int32_t cp) {
    switch (cp) {
    case 437: return "CP437";
    case 850: return "CP850";
    case 866: return "CP866";
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 20932: return "EUC-JP";
    case 21866: return "KOI8-U";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 65001: return "UTF-8";
    default: break;
    }
    static const char *const iso[] = {"ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",
                                      "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8",
                                      "ISO-8859-9",  "ISO-8859-10", "ISO-8859-11", nullptr,
                                      "ISO-8859-13", "ISO-8859-14", "ISO-8859-15", "ISO-8859-16"};
    if (cp >= 28591 && cp <= 28606) return iso[cp - 28591];
    return nullptr;
}

CodePageResult CheckCodePage(int32_t codePage, std::u16string_view text, size_t *badIndex) {
    const char *name = IconvCodePageName(codePage);
    if (!name) return CodePageResult::Unknown;
    iconv_t cd = iconv_open(name, "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return CodePageResult::Unknown;
    std::string in;
    in.reserve(text.size() * 2);
    for (char16_t u : text) {
        in += static_cast<char>(u & 0xFF);
        in += static_cast<char>(u >> 8);
    }
    std::vector<char> out(in.size() * 2 + 16);
    char *inp = &in[0];
    size_t inLeft = in.size();
    CodePageResult result = CodePageResult::Ok;
    while (inLeft > 0) {
        char *outp = out.data();
        size_t outLeft = out.size();
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;  // the output is thrown away anyway
        result = CodePageResult::Unrepresentable;
        if (badIndex) *badIndex = (in.size() - inLeft) / 2;
        break;
    }
    iconv_close(cd);
    return result;
}

}  // namespace mlgtool
