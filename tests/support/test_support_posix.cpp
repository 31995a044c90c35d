// The test support on POSIX systems: files, directories, threads, the
// program's directories.
#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "test_support.h"

namespace qvrtest {

// Does the platform's part of the test support with POSIX calls. RemoveTree empties a directory
// depth first, since rmdir takes only an empty one, and ignores failures on the way. TempDir
// creates its directory in the constructor and passes it to RemoveTree in the destructor.
static void RemoveTree(const std::string &dir) {
    DIR *d = opendir(dir.c_str());
    if (d) {
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            std::string full = dir + "/" + name;
            struct stat st;
            // lstat does not follow links, so a link to a directory is unlinked itself and its
            // target stays untouched.
            if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                // The owner needs read, write and search rights on a directory to empty it.
                chmod(full.c_str(), 0700);
                RemoveTree(full);
            } else {
                unlink(full.c_str());
            }
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

TempDir::TempDir() {
    const char *tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvrtest-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    // mkdtemp writes the final name over the X's, so it needs a writable buffer that ends in a
    // NUL.
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("cannot create a temporary directory");
    root_ = buf.data();
}

TempDir::~TempDir() { RemoveTree(root_); }

std::string TempDir::Path(const std::string &name) const { return root_ + "/" + name; }

FILE *OpenStream(const std::string &path, const char *mode) { return fopen(path.c_str(), mode); }

bool FileExists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void RemoveFile(const std::string &path) { unlink(path.c_str()); }

std::string BinDir() {
    char name[4096];
    ssize_t n = readlink("/proc/self/exe", name, sizeof name - 1);
    if (n <= 0) return ".";
    // readlink adds no NUL; the returned length alone says where the name ends.
    std::string s(name, static_cast<size_t>(n));
    return s.substr(0, s.rfind('/'));
}

void RunOnThreads(int count, const std::function<void(int)> &body) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(body, i);
    for (std::thread &t : threads) t.join();
}

void LetOthersRun() { sched_yield(); }

std::string SourceDir() {
    const char *s = getenv("QVR_TEST_SOURCE_DIR");
    return s ? s : ".";
}

}  // namespace qvrtest
