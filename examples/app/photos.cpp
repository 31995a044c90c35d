// Photos: a small application whose texts come from photos.csv, through the
// C++ layer (QVRlangW.hpp). It names its texts by the constants of
// photos_texts.h, which the build makes from the source with the MLG file
// (CMakeLists.txt), and shows its first page in each language it ships: the
// title, a heading, a count of photos in the language's plural forms and a
// button. Texts a language lacks were filled by the build from its FALLBACK
// chain (QVRLANG.INI).
//
// It runs in the directory that holds it, photos.mlg, the library and
// QVRLANG.INI (the build lays them out so), and writes UTF-8.
#include "QVRlangW.hpp"
#include "photos_texts.h"

#include <stdio.h>

#include <string>

#if defined(_WIN32)
#include <windows.h>
#define TEXT16(s) L##s
#else
#define TEXT16(s) u##s
#endif

// The text as UTF-8, for standard output.
static std::string Utf8(const qvr::String &text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned long c = static_cast<unsigned long>(text[i]) & 0xFFFFu;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && (text[i + 1] & 0xFC00u) == 0xDC00) {
            c = 0x10000 + ((c - 0xD800) << 10) + ((static_cast<unsigned long>(text[++i]) & 0xFFFFu) - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

static void Print(const qvr::String &line) { printf("%s\n", Utf8(line).c_str()); }

int main() {
#if defined(_WIN32)
    SetConsoleOutputCP(CP_UTF8);
#endif
    // The languages the application ships, by their IDs in QVRLANG.INI.
    static const int32_t languages[] = {1033, 1031, 3079, 1049};
    static const unsigned counts[] = {1, 2, 5, 21};

    qvr::Handle h;  // reads QVRLANG.INI beside the library
    if (!h.setFile(TEXT16("photos.mlg"))) {
        fprintf(stderr, "photos: no handle, or no MLG file\n");
        return 1;
    }
    for (int32_t id : languages) {
        if (!h.setLanguage(id)) {
            fprintf(stderr, "photos: no language %d in QVRLANG.INI beside the library\n", static_cast<int>(id));
            return 1;
        }
        Print(TEXT16("== ") + h.text(IDS_LANGUAGE) + TEXT16(": ") + h.text(IDS_TITLE));
        Print(h.text(IDS_MONTH));
        qvr::String photos;
        for (unsigned n : counts) {
            if (!photos.empty()) photos += TEXT16(" | ");
            photos += qvr::Format(qvr::Placeholders::numbered, h.plural(IDS_PHOTOS, n), n);
        }
        Print(photos);
        Print(TEXT16("[") + h.text(IDS_SLIDESHOW) + TEXT16("]"));
    }
    return 0;
}
