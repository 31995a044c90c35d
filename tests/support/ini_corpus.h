// The INI probe corpus (tests/posix/data/ini-probe) as cases for tests that
// compare two readers of language lists: each corpus file as it is, and with
// a whole language list of two after its own lines, in its encoding, so that
// its layout meets a list that can load.
#ifndef QVR_TESTS_SUPPORT_INI_CORPUS_H
#define QVR_TESTS_SUPPORT_INI_CORPUS_H

#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace qvrtest {
namespace ini {

// The corpus files named in cases.tsv that exist.
inline std::vector<std::string> CorpusFiles() {
    const std::string root = SourceDir() + "/tests/posix/data/ini-probe/";
    std::ifstream cases(root + "cases.tsv");
    std::vector<std::string> files;
    for (std::string line; std::getline(cases, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::string path = root + "corpus/" + line.substr(0, line.find('\t')) + ".ini";
        if (FileExists(path)) files.push_back(path);
    }
    return files;
}

// `bytes` with a language list of two after them, in the file's encoding
// (UTF-16 after a byte order mark of either order, else 8-bit).
inline std::string WithLanguageList(const std::string &bytes) {
    const std::string list = "\r\n[main]\r\nNumberLangs=2\r\nDefaultLanguage=1\r\n"
                             "[Lang000]\r\nNAME=English\r\nID=1033\r\nACP=1252\r\n"
                             "[Lang001]\r\nNAME=Deutsch // de\r\nID=0x407\r\nACP=1252\r\n";
    const bool le = bytes.compare(0, 2, "\xFF\xFE") == 0, be = bytes.compare(0, 2, "\xFE\xFF") == 0;
    if (!le && !be) return bytes + list;
    std::string out = bytes.substr(0, bytes.size() & ~size_t{1});
    for (char c : list) out += le ? std::string{c, '\0'} : std::string{'\0', c};
    return out;
}

// Paths of the cases: each corpus file, then its variant written into `dir`.
inline std::vector<std::string> CorpusCases(const TempDir &dir) {
    std::vector<std::string> paths;
    int n = 0;
    for (const std::string &file : CorpusFiles()) {
        paths.push_back(file);
        const std::string variant = dir.Path("list" + std::to_string(n++) + ".ini");
        WriteFile(variant, WithLanguageList(ReadFile(file)));
        paths.push_back(variant);
    }
    return paths;
}

}  // namespace ini
}  // namespace qvrtest

#endif
