// The process-shared block: a POSIX shared memory object per user and per
// library file, mode 0600, whose contents live as long as some process of
// that user has that library file loaded. Like the shared section of a DLL, it
// is one for every process that loads the same copy of the library and
// another for each other copy: its name holds the user and a hash of the
// library's resolved path. Every process holds a shared flock on the object
// while it has the library; the first one to arrive finds it can lock it
// exclusively, so no one else has it, and zeroes it. A guard object
// serialises these arrivals. Both objects are used only when they are this
// user's own: regular files with one link, owned by the user, mode 0600, not
// reached through a symbolic link. Anything else at their names (planted by
// another user in the shared directory, or left by someone else), or no
// shared memory at all, and the process falls back to a block of its own.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/platform.h"
#include "platform/posix/posix_layer.h"

namespace {

std::mutex g_attach;
std::atomic<void *> g_block{nullptr};
int g_blockFd = -1;
alignas(8) unsigned char g_privateBlock[kPlatSharedBlockSize];

// Opens the shared memory object `name`, making it when there is none, and
// accepts it only as this user's own (see above). O_NONBLOCK keeps whatever
// else lies at the name (a FIFO) from stalling the open.
int OpenPrivateObject(const char *name) {
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = shm_open(name, flags | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        // Made now: the umask may have taken bits the owner needs.
        if (fchmod(fd, 0600) != 0) {
            close(fd);
            return -1;
        }
    } else if (errno != EEXIST || (fd = shm_open(name, flags, 0)) < 0) {
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != geteuid() ||
        (st.st_mode & 07777) != 0600) {
        close(fd);
        return -1;
    }
    return fd;
}

// 64-bit FNV-1a of `bytes`.
uint64_t Fnv1a(const std::string &bytes) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3u;
    }
    return hash;
}

// The names of the block and of its guard for this user and this library
// file; false when the library's file name cannot be had.
bool ObjectNames(char (&name)[80], char (&guardName)[80]) {
    std::string library;
    try {
        if (!PosixModulePath(reinterpret_cast<const void *>(&PosixSharedAttach), library)) return false;
    } catch (...) {
        return false;  // out of memory
    }
    const unsigned user = static_cast<unsigned>(geteuid());
    const unsigned long long hash = Fnv1a(library);
    snprintf(name, sizeof name, "/qvrlangw-override-%u-%016llx", user, hash);
    snprintf(guardName, sizeof guardName, "/qvrlangw-override-%u-%016llx.guard", user, hash);
    return true;
}

void *AttachShared() {
    char name[80], guardName[80];
    if (!ObjectNames(name, guardName)) return nullptr;

    int guard = OpenPrivateObject(guardName);
    if (guard < 0) return nullptr;
    int locked;
    while ((locked = flock(guard, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        close(guard);
        return nullptr;
    }
    void *block = nullptr;
    int fd = OpenPrivateObject(name);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 &&
        (st.st_size >= static_cast<off_t>(kPlatSharedBlockSize) ||
         ftruncate(fd, static_cast<off_t>(kPlatSharedBlockSize)) == 0)) {
        // Only an arriving process, which holds the guard, ever locks the
        // block exclusively; so the shared lock never has to wait.
        bool alone = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
            void *map = mmap(nullptr, kPlatSharedBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) {
                if (alone) memset(map, 0, kPlatSharedBlockSize);
                block = map;
                g_blockFd = fd;
            }
        }
    }
    if (block == nullptr && fd >= 0) close(fd);
    flock(guard, LOCK_UN);
    close(guard);
    return block;
}

}  // namespace

void PosixSharedAttach() {
    std::lock_guard<std::mutex> lock(g_attach);
    if (g_block != nullptr) return;
    void *block = AttachShared();
    g_block.store(block != nullptr ? block : g_privateBlock);
}

void PosixSharedDetach() {
    std::lock_guard<std::mutex> lock(g_attach);
    void *block = g_block.exchange(nullptr);
    if (block != nullptr && block != g_privateBlock) munmap(block, kPlatSharedBlockSize);
    if (g_blockFd >= 0) close(g_blockFd);
    g_blockFd = -1;
}

void *PlatSharedBlock(void) {
    // Normally attached when the library loads; code linked statically into a
    // program attaches on first use.
    void *block = g_block.load();
    if (block == nullptr) {
        PosixSharedAttach();
        block = g_block.load();
    }
    return block;
}
