// Runs a fuzz target over files without libFuzzer: every argument is a file
// or a directory whose files (sorted by name) are run one by one, so that a
// checked-in corpus is a regression test of the normal suite. A failing check
// aborts inside the target; this program then names the file it was running.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace fs = std::filesystem;

namespace {

std::string HostPath(std::string path) {
#if defined(_WIN32)
    // ctest hands Wine the Unix path; Wine reaches the Unix root as drive Z:.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
#endif
    return path;
}

}  // namespace

int main(int argc, char **argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        fs::path p = fs::u8path(HostPath(argv[i]));
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<std::string> inDir;
            for (const auto &entry : fs::directory_iterator(p, ec))
                if (entry.is_regular_file(ec)) inDir.push_back(entry.path().u8string());
            std::sort(inDir.begin(), inDir.end());
            if (inDir.empty()) {
                fprintf(stderr, "no files in %s\n", argv[i]);
                return 1;
            }
            files.insert(files.end(), inDir.begin(), inDir.end());
        } else if (fs::is_regular_file(p, ec)) {
            files.push_back(p.u8string());
        } else {
            fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
    }
    if (files.empty()) {
        fprintf(stderr, "usage: %s <corpus file or directory>...\n", argv[0]);
        return 1;
    }
    for (const std::string &file : files) {
        std::string bytes;
        if (!qvrfuzz::ReadBytes(file, bytes)) {
            fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        fprintf(stderr, "run %s (%zu bytes)\n", file.c_str(), bytes.size());
        fflush(stderr);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    }
    printf("%zu inputs passed\n", files.size());
    return 0;
}
