/*
 * The smallest host of QVRlangW: a program that takes its texts from the
 * library, in the language the user chose. It makes a handle, names the MLG
 * file, switches to each language it is given by ID and prints texts 1 to 4
 * of it, then releases the handle.
 *
 * Usage: example_host FILE.mlg [QVRLANG.INI [ID...]]
 *   FILE.mlg     the texts (sample.mlg, made by mlgtool from sample.csv)
 *   QVRLANG.INI  the language list; without it the library reads the
 *                QVRLANG.INI beside itself (on Windows, beside QVRlangW.dll)
 *   ID...        language IDs to show (default: 1033 1031 1041 1049)
 * Paths and texts go through the system's own converters: MultiByteToWideChar
 * and WideCharToMultiByte on Windows, iconv elsewhere.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "QVRlangW.h"

#if defined(_WIN32)
#include <windows.h>

/* A command-line argument (in the ANSI code page) as UTF-16. */
static int ToWide(const char *text, QvrWChar *out, int capacity) {
    return MultiByteToWideChar(CP_ACP, 0, text, -1, out, capacity) > 0;
}

/* A text to the console as UTF-16, or as UTF-8 into a file or a pipe. */
static void PrintWide(const QvrWChar *text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode, written;
    char bytes[1024];
    int n;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, text, (DWORD)wcslen(text), &written, NULL);
        return;
    }
    n = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, NULL, NULL);
    if (n > 1) fwrite(bytes, 1, (size_t)(n - 1), stdout);
}
#else
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

/* UTF-16 code units of the machine's byte order. */
static const char *Utf16(void) {
    const unsigned short one = 1;
    return *(const unsigned char *)&one == 1 ? "UTF-16LE" : "UTF-16BE";
}

static int Convert(const char *to, const char *from, const void *in, size_t inBytes, void *out, size_t outBytes) {
    iconv_t cd = iconv_open(to, from);
    char *src = (char *)in, *dst = (char *)out;
    size_t done;
    if (cd == (iconv_t)-1) return 0;
    done = iconv(cd, &src, &inBytes, &dst, &outBytes);
    iconv_close(cd);
    return done != (size_t)-1;
}

static int ToWide(const char *text, QvrWChar *out, int capacity) {
    size_t bytes = (size_t)(capacity - 1) * sizeof *out;
    memset(out, 0, (size_t)capacity * sizeof *out);
    return Convert(Utf16(), nl_langinfo(CODESET), text, strlen(text), out, bytes);
}

static void PrintWide(const QvrWChar *text) {
    char bytes[1024] = {0};
    size_t units = 0;
    while (text[units] != 0) ++units;
    if (Convert(nl_langinfo(CODESET), Utf16(), text, units * sizeof *text, bytes, sizeof bytes - 1))
        fputs(bytes, stdout);
    else
        fputs("(not shown in this locale)", stdout);
}
#endif

int main(int argc, char **argv) {
    static const int32_t defaults[] = {1033, 1031, 1041, 1049};
    QvrWChar path[1024], text[256];
    TlsHandle h;
    int i, languages, failures = 0;

#if !defined(_WIN32)
    setlocale(LC_ALL, "");
#endif
    if (argc < 2) {
        fprintf(stderr, "usage: example_host FILE.mlg [QVRLANG.INI [ID...]]\n");
        return 2;
    }
    h = InitializeQVRlagTls();
    if (h == QVRLANGW_INVALID_HANDLE) {
        fprintf(stderr, "example_host: no handle\n");
        return 1;
    }
    /* Another INI file than the one beside the library: named before the MLG
       file, since switching the INI file forgets it. */
    if (argc > 2 && (!ToWide(argv[2], path, 1024) || SetInitQVRlagIniFileW(h, path) != 1)) {
        fprintf(stderr, "example_host: the library cannot read %s\n", argv[2]);
        return 1;
    }
    if (!ToWide(argv[1], path, 1024) || SetMLGFile(h, path) != 1) {
        fprintf(stderr, "example_host: SetMLGFile(%s) failed\n", argv[1]);
        return 1;
    }
    languages = argc > 3 ? argc - 3 : 4;
    for (i = 0; i < languages; ++i) {
        const int32_t id = argc > 3 ? (int32_t)atol(argv[3 + i]) : defaults[i];
        uint32_t number;
        if (SetActiveLanguage(h, id) != 1) {
            /* See "When a host gets 0" in the README, or: mlgtool doctor. */
            fprintf(stderr, "example_host: no language with ID %d in the INI file\n", (int)id);
            ++failures;
            continue;
        }
        printf("language %d:", (int)id);
        for (number = 1; number <= 4; ++number) {
            if (GetLanguageStringW(h, number, text, 255) != 1) {
                printf(" [text %u not found]", number);
                ++failures;
                continue;
            }
            printf(" ");
            PrintWide(text);
        }
        printf("\n");
    }
    UnInitializeQVRlagTls(h);
    return failures == 0 ? 0 : 1;
}
