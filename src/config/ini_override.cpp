#include "config/ini_override.h"

#include <stddef.h>
#include <string.h>

#include <atomic>

#include "platform/platform.h"

namespace qvrcore {

static_assert(sizeof(SharedIniOverride) == kPlatSharedBlockSize, "the shared block holds the override exactly");
static_assert(offsetof(SharedIniOverride, overridePath) == 4, "the path follows the 4 bytes of state");

// The block is shared with other processes, so its fields are reached as
// lock-free atomics of the same size, which need no help from the process.
using StateWord = std::atomic<uint32_t>;
using PathUnit = std::atomic<QvrWChar>;
static_assert(sizeof(StateWord) == sizeof(int32_t) && StateWord::is_always_lock_free, "state word as the block has it");
static_assert(sizeof(PathUnit) == sizeof(QvrWChar) && PathUnit::is_always_lock_free, "path units as the block has them");

SharedIniOverride *SharedOverride() { return static_cast<SharedIniOverride *>(PlatSharedBlock()); }

namespace {

constexpr uint32_t kInForce = 1u;
constexpr uint32_t kWriting = 2u;
constexpr uint32_t kStateBits = kInForce | kWriting;
constexpr uint32_t kGenerationStep = 4u;

// How often a writer lets others run while the same write stays under way
// before it takes that write for abandoned. A live writer needs a few
// microseconds for its copy; this is tens of milliseconds at the least.
constexpr uint32_t kAbandonedAfterRounds = 100000;
// How often a writer whose turn was taken over writes its path again.
constexpr int kWriteAttempts = 4;
// How often a read starts again after a write overlapped its copy.
constexpr int kReadAttempts = 16;

StateWord &State() {
    // The block is aligned to 4 bytes (platform.h), the state is its first word.
    return *reinterpret_cast<StateWord *>(&SharedOverride()->overrideSet);
}

PathUnit *Units() { return reinterpret_cast<PathUnit *>(SharedOverride()->overridePath); }

// Takes the writer's turn: marks a write under way with a new generation and
// returns that state. The path may be stored once this returns.
uint32_t BeginWrite(StateWord &state) {
    uint32_t seen = state.load(std::memory_order_relaxed);
    uint32_t waitingOn = seen;
    uint32_t rounds = 0;
    for (;;) {
        if ((seen & kWriting) != 0 && rounds < kAbandonedAfterRounds) {
            PlatYield();
            uint32_t now = state.load(std::memory_order_relaxed);
            // Another write that begins or ends is progress: the wait starts over.
            if (now != waitingOn) {
                waitingOn = now;
                rounds = 0;
            } else {
                ++rounds;
            }
            seen = now;
            continue;
        }
        const uint32_t mine = ((seen & ~kStateBits) + kGenerationStep) | kWriting;
        if (state.compare_exchange_weak(seen, mine, std::memory_order_acquire, std::memory_order_relaxed)) {
            // No store to the path may be seen before the state that marks it
            // under way.
            std::atomic_thread_fence(std::memory_order_release);
            return mine;
        }
    }
}

}  // namespace

int ReadIniOverride(QvrWChar *path) {
    StateWord &state = State();
    const PathUnit *units = Units();
    QvrWChar copy[kOverridePathCapacity];
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const uint32_t before = state.load(std::memory_order_acquire);
        if ((before & kStateBits) != kInForce) return 0;
        // Up to the terminator, and never past the block's last unit, whatever
        // the block holds.
        uint32_t length = 0;
        while (length < kOverridePathCapacity - 1) {
            const QvrWChar unit = units[length].load(std::memory_order_relaxed);
            if (unit == 0) break;
            copy[length++] = unit;
        }
        copy[length] = 0;
        // Orders the loads of the path before the second load of the state: a
        // unit stored by a later write shows as a changed state.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (state.load(std::memory_order_relaxed) == before) {
            memcpy(path, copy, (length + 1) * sizeof(QvrWChar));
            return 1;
        }
    }
    // Writes kept overlapping the copy: as during any write, no override.
    return 0;
}

int WriteIniOverride(const QvrWChar *path) {
    const size_t length = WideLength(path);
    if (length > kOverridePathCapacity - 1) return 0;
    StateWord &state = State();
    PathUnit *units = Units();
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        uint32_t mine = BeginWrite(state);
        for (size_t i = 0; i <= length; ++i) units[i].store(path[i], std::memory_order_relaxed);
        // Ends this write unless another writer has taken the turn meanwhile;
        // then its path may hold stores of this one, and this one goes again.
        if (state.compare_exchange_strong(mine, (mine & ~kWriting) | kInForce, std::memory_order_release,
                                          std::memory_order_relaxed))
            return 1;
    }
    // Taken over every time: the writers that did so end with paths of their own.
    return 1;
}

void ClearIniOverride() { State().fetch_and(~kInForce, std::memory_order_acq_rel); }

}  // namespace qvrcore
