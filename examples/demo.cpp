// A small host of the library: it loads QVRlangW at run time, as an
// application in any language would, lists the configured languages, switches
// between them and prints texts as UTF-16 and as the code page's bytes.
//
// Usage: qvrlang_demo [directory]
// The directory (default: the one holding this program) must hold the
// library, its QVRLANG.INI and sample.mlg.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "QVRlangW.h"
#include "config/language_list.h"
#include "text/utf8.h"

using namespace qvrcore;

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace {

using WString = std::basic_string<QvrWChar>;

// The exports, looked up by name.
struct Library {
    int32_t(QVRLANGW_CALL *GetActiveLanguage)(TlsHandle, int32_t *);
    int32_t(QVRLANGW_CALL *GetLanguageStringA)(TlsHandle, uint32_t, char *, int32_t);
    int32_t(QVRLANGW_CALL *GetLanguageStringW)(TlsHandle, uint32_t, QvrWChar *, int32_t);
    TlsHandle(QVRLANGW_CALL *InitializeQVRlagTls)(void);
    int32_t(QVRLANGW_CALL *SetActiveLanguage)(TlsHandle, int32_t);
    int32_t(QVRLANGW_CALL *SetMLGFile)(TlsHandle, const QvrWChar *);
    int32_t(QVRLANGW_CALL *UnInitializeQVRlagTls)(TlsHandle);
};

#if defined(_WIN32)
const char kSeparator = '\\';
const char *kLibraryName = "QVRlangW.dll";

std::string ProgramDirectory() {
    char name[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, name, MAX_PATH);
    std::string s(name, n);
    return s.substr(0, s.find_last_of("\\/"));
}

void *OpenLibrary(const std::string &path) { return LoadLibraryA(path.c_str()); }
void *Symbol(void *library, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}
#else
const char kSeparator = '/';
const char *kLibraryName = "libqvrlangw.so";

std::string ProgramDirectory() {
    char name[4096];
    ssize_t n = readlink("/proc/self/exe", name, sizeof name - 1);
    std::string s(name, n > 0 ? static_cast<size_t>(n) : 0);
    return s.substr(0, s.rfind('/'));
}

void *OpenLibrary(const std::string &path) { return dlopen(path.c_str(), RTLD_NOW); }
void *Symbol(void *library, const char *name) { return dlsym(library, name); }
#endif

template <typename F>
bool Resolve(void *library, const char *name, F &function) {
    void *address = Symbol(library, name);
    if (address == nullptr) fprintf(stderr, "demo: the library lacks %s\n", name);
    memcpy(&function, &address, sizeof function);
    return address != nullptr;
}

// UTF-8 of UTF-16 text (through the library's codec); for the terminal,
// line breaks shown as \n.
std::string Utf8(const QvrWChar *text, bool forTerminal = false) {
    std::u16string units;
    for (; *text != 0; ++text) units.push_back(static_cast<char16_t>(*text));
    std::string utf8, out;
    TextUtf16ToUtf8(units.data(), units.size(), TextInvalid::kReplace, utf8);
    for (char c : utf8) out += c == '\n' && forTerminal ? std::string("\\n") : std::string(1, c);
    return out;
}

WString Wide(const std::string &ascii) { return WString(ascii.begin(), ascii.end()); }

// The demo offers the languages that the INI file beside the library lists
// (the library itself hands out IDs, not names). It reads them with the
// library's own reader of language lists (linked in from the static core),
// so that it sees the file exactly as the library does.
struct Language {
    std::string name;
    int32_t id;
    int32_t codePage;
};

std::vector<Language> ReadLanguages(const std::string &iniPath) {
    const WString path = Wide(iniPath);
    LanguageList list;
    std::vector<Language> languages;
    if (ReadLanguageList(path.c_str(), 0, &list) == 1)
        for (int32_t i = 0; i < list.count; ++i)
            languages.push_back(Language{Utf8(list.entries[i].name), list.entries[i].id, list.entries[i].codePage});
    FreeListEntries(&list);
    return languages;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string dir = argc > 1 ? argv[1] : ProgramDirectory();
    const std::string libraryPath = dir + kSeparator + kLibraryName;
    const std::string iniPath = dir + kSeparator + "QVRLANG.INI";
    const std::string mlgPath = dir + kSeparator + "sample.mlg";

    void *library = OpenLibrary(libraryPath);
    if (library == nullptr) {
        fprintf(stderr, "demo: cannot load %s\n", libraryPath.c_str());
        return 1;
    }
    Library q{};
    bool ok = Resolve(library, "GetActiveLanguage", q.GetActiveLanguage) &&
              Resolve(library, "GetLanguageStringA", q.GetLanguageStringA) &&
              Resolve(library, "GetLanguageStringW", q.GetLanguageStringW) &&
              Resolve(library, "InitializeQVRlagTls", q.InitializeQVRlagTls) &&
              Resolve(library, "SetActiveLanguage", q.SetActiveLanguage) &&
              Resolve(library, "SetMLGFile", q.SetMLGFile) &&
              Resolve(library, "UnInitializeQVRlagTls", q.UnInitializeQVRlagTls);
    if (!ok) return 1;

    printf("library      %s\n", libraryPath.c_str());
    printf("INI file     %s (beside the library)\n", iniPath.c_str());
    printf("MLG file     %s\n\n", mlgPath.c_str());

    TlsHandle handle = q.InitializeQVRlagTls();
    if (handle == QVRLANGW_INVALID_HANDLE) {
        fprintf(stderr, "demo: no handle\n");
        return 1;
    }
    int32_t startId = -1;
    q.GetActiveLanguage(handle, &startId);
    printf("handle %u, language at start: ID %d (from \"DefaultLanguage\")\n", handle, startId);

    if (q.SetMLGFile(handle, Wide(mlgPath).c_str()) != 1) {
        fprintf(stderr, "demo: SetMLGFile failed\n");
        return 1;
    }

    std::vector<Language> languages = ReadLanguages(iniPath);
    if (languages.empty()) {
        fprintf(stderr, "demo: %s lists no languages\n", iniPath.c_str());
        return 1;
    }
    int failures = 0;
    for (const Language &language : languages) {
        if (q.SetActiveLanguage(handle, language.id) != 1) {
            fprintf(stderr, "demo: SetActiveLanguage(%d) failed\n", language.id);
            ++failures;
            continue;
        }
        int32_t active = 0;
        q.GetActiveLanguage(handle, &active);
        printf("\n== %s (ID %d, code page %d); active ID now %d\n", language.name.c_str(), language.id,
               language.codePage, active);
        int found = 0;
        for (uint32_t number = 0; number < 64; ++number) {
            QvrWChar wide[256];
            if (q.GetLanguageStringW(handle, number, wide, 255) != 1) continue;
            ++found;
            char narrow[512];
            q.GetLanguageStringA(handle, number, narrow, sizeof narrow);
            printf("  %3u  %-36s  A:", number, Utf8(wide, true).c_str());
            for (const unsigned char *p = reinterpret_cast<unsigned char *>(narrow); *p; ++p) printf(" %02X", *p);
            printf("\n");
        }
        if (found == 0) {
            fprintf(stderr, "demo: no texts for %s\n", language.name.c_str());
            ++failures;
        }
    }

    // Back to the language the host started with, as a host would on exit.
    if (startId != -1) q.SetActiveLanguage(handle, startId);
    q.UnInitializeQVRlagTls(handle);
    printf("\n%s\n", failures == 0 ? "demo finished" : "demo finished with errors");
    return failures == 0 ? 0 : 1;
}
