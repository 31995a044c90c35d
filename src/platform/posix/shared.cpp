// The process-shared block: a POSIX shared memory object per user, mode 0600,
// whose contents live as long as some process of that user has the library
// loaded. Every process holds a shared flock on the object while it has the
// library; the first one to arrive finds it can lock it exclusively, so no one
// else has it, and zeroes it. A guard object serialises these arrivals.
// Should the object be unusable (made by someone else, or no shared memory),
// the process falls back to a block of its own.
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
#include "platform/posix/posix_entry.h"

namespace {

std::mutex g_attach;
std::atomic<void *> g_block{nullptr};
int g_blockFd = -1;
alignas(8) unsigned char g_privateBlock[kPlatSharedBlockSize];

// Opens (creating) the shared memory object `name`, accepting it only when it
// belongs to this user and no one else may touch it.
int OpenPrivateObject(const char *name) {
    int fd = shm_open(name, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void *AttachShared() {
    char name[64], guardName[64];
    snprintf(name, sizeof name, "/qvrlangw-override-%u", static_cast<unsigned>(geteuid()));
    snprintf(guardName, sizeof guardName, "/qvrlangw-override-%u.guard", static_cast<unsigned>(geteuid()));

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
        bool alone = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (flock(fd, LOCK_SH) == 0) {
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
