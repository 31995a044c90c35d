// Photos, the same program as photos.cpp through the C interface
// (QVRlangW.h) alone, with QVRlangW_plural.h for the plural form a count
// takes. It uses nothing of the C or C++ libraries beyond stddef.h and
// stdint.h (and, on Linux, write), so it builds where a C++ standard library
// is not at hand: the tests build it with clang-cl for the MSVC ABI against
// QVRlangW.lib, where Debian has no Microsoft runtime. Its output is
// photos.cpp's, byte for byte.
#include "QVRlangW.h"
#include "QVRlangW_plural.h"
#include "photos_texts.h"

#if defined(_WIN32)
// The KERNEL32 functions it writes with (windows.h declares them; declared
// here, a build without the Windows SDK finds them too).
extern "C" {
__declspec(dllimport) void *__stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void *file, const void *bytes, unsigned long count,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) int __stdcall SetConsoleOutputCP(unsigned int codePage);
}
static void Write(const char *bytes, size_t size) {
    unsigned long written = 0;
    WriteFile(GetStdHandle(static_cast<unsigned long>(-11)), bytes, static_cast<unsigned long>(size), &written, 0);
}
#else
#include <unistd.h>
static void Write(const char *bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = write(1, bytes, size);
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}
#endif

#if defined(_WIN32)
#define TEXT16(s) L##s
#else
#define TEXT16(s) u##s
#endif

static void Say(const char *text) {
    size_t size = 0;
    while (text[size] != 0) ++size;
    Write(text, size);
}

// A line being put together, in UTF-16, and written as UTF-8.
struct Line {
    QvrWChar text[512];
    size_t size;
};

static void Add(Line *line, const QvrWChar *text) {
    while (*text != 0 && line->size < 512) line->text[line->size++] = *text++;
}

// The text `number` of the active language (empty when there is none).
static void AddText(Line *line, TlsHandle h, uint32_t number) {
    QvrWChar text[256];
    if (GetLanguageStringW(h, number, text, 255) == 1) Add(line, text);
}

// The form of plural text `number` that `count` takes in the active
// language, with the count in place of "%1": the text at number + the
// category's slot, else the "other" form (number + 1), else the first.
static void AddPlural(Line *line, TlsHandle h, uint32_t number, unsigned count) {
    int32_t id = 0;
    GetActiveLanguage(h, &id);
    const unsigned slot = qvr::PluralSlot(qvr::PluralCategoryFor(static_cast<uint32_t>(id), count));
    QvrWChar form[256];
    if (GetLanguageStringW(h, number + slot, form, 255) != 1 && GetLanguageStringW(h, number + 1, form, 255) != 1 &&
        GetLanguageStringW(h, number, form, 255) != 1)
        return;
    QvrWChar digits[12];
    size_t n = 11;
    digits[n] = 0;
    do {
        digits[--n] = static_cast<QvrWChar>('0' + count % 10);
        count /= 10;
    } while (count != 0);
    for (const QvrWChar *p = form; *p != 0; ++p) {
        if (p[0] == '%' && p[1] == '1' && !(p[2] >= '0' && p[2] <= '9')) {
            Add(line, digits + n);
            ++p;
        } else if (line->size < 512) {
            line->text[line->size++] = *p;
        }
    }
}

static void Print(Line *line) {
    char bytes[3 * 512 + 1];  // three bytes a unit at most, a pair four
    size_t size = 0;
    for (size_t i = 0; i < line->size; ++i) {
        unsigned long c = static_cast<unsigned long>(line->text[i]) & 0xFFFFu;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < line->size && (line->text[i + 1] & 0xFC00u) == 0xDC00)
            c = 0x10000 + ((c - 0xD800) << 10) + ((static_cast<unsigned long>(line->text[++i]) & 0xFFFFu) - 0xDC00);
        if (c < 0x80) {
            bytes[size++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[size++] = static_cast<char>(0xC0 | (c >> 6));
            bytes[size++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[size++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[size++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[size++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes[size++] = static_cast<char>(0xF0 | (c >> 18));
            bytes[size++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[size++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[size++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    bytes[size++] = '\n';
    Write(bytes, size);
    line->size = 0;
}

int main() {
#if defined(_WIN32)
    SetConsoleOutputCP(65001);  // CP_UTF8
#endif
    // The languages the application ships, by their IDs in QVRLANG.INI.
    static const int32_t languages[] = {1033, 1031, 3079, 1049};
    static const unsigned counts[] = {1, 2, 5, 21};

    TlsHandle h = InitializeQVRlagTls();  // reads QVRLANG.INI beside the library
    if (h == QVRLANGW_INVALID_HANDLE || SetMLGFile(h, TEXT16("photos.mlg")) != 1) {
        Say("photos: no handle, or no MLG file\n");
        return 1;
    }
    Line line;
    line.size = 0;
    for (size_t i = 0; i < sizeof languages / sizeof languages[0]; ++i) {
        if (SetActiveLanguage(h, languages[i]) != 1) {
            Say("photos: a language is not in QVRLANG.INI beside the library\n");
            return 1;
        }
        Add(&line, TEXT16("== "));
        AddText(&line, h, IDS_LANGUAGE);
        Add(&line, TEXT16(": "));
        AddText(&line, h, IDS_TITLE);
        Print(&line);
        AddText(&line, h, IDS_MONTH);
        Print(&line);
        for (size_t k = 0; k < sizeof counts / sizeof counts[0]; ++k) {
            if (k > 0) Add(&line, TEXT16(" | "));
            AddPlural(&line, h, IDS_PHOTOS, counts[k]);
        }
        Print(&line);
        Add(&line, TEXT16("["));
        AddText(&line, h, IDS_SLIDESHOW);
        Add(&line, TEXT16("]"));
        Print(&line);
    }
    UnInitializeQVRlagTls(h);
    return 0;
}
