// Thread-local slots: a table of our own. A slot's generation is odd while it
// is allocated; every thread keeps, per index, the value it stored and the
// generation it stored it under. Freeing a slot bumps its generation, which
// empties it in every thread at once without touching their storage.
#include <pthread.h>
#include <stdlib.h>

#include <atomic>
#include <mutex>

#include "platform/platform.h"

namespace {

// As many as Windows guarantees a process.
constexpr uint32_t kSlotCount = 1088;

std::atomic<uint64_t> g_generation[kSlotCount];
std::mutex g_allocation;

struct ThreadValue {
    uint64_t generation;
    void *value;
};

// The calling thread's values: reached through one thread-local pointer (a
// single load on every lookup), and registered with a thread key whose
// destructor frees them when the thread ends.
thread_local ThreadValue *t_values __attribute__((tls_model("initial-exec"))) = nullptr;
pthread_key_t g_threadKey;
pthread_once_t g_threadKeyOnce = PTHREAD_ONCE_INIT;

void FreeThreadValues(void *values) {
    t_values = nullptr;
    free(values);
}
void CreateThreadKey() { pthread_key_create(&g_threadKey, FreeThreadValues); }

// The calling thread's values, made on first use when `create` is set.
ThreadValue *ThreadValues(bool create) {
    if (t_values != nullptr || !create) return t_values;
    pthread_once(&g_threadKeyOnce, CreateThreadKey);
    auto *values = static_cast<ThreadValue *>(calloc(kSlotCount, sizeof(ThreadValue)));
    if (values == nullptr) return nullptr;
    if (pthread_setspecific(g_threadKey, values) != 0) {
        free(values);
        return nullptr;
    }
    t_values = values;
    return values;
}

bool Allocated(uint64_t generation) { return (generation & 1) != 0; }

}  // namespace

uint32_t PlatSlotAlloc(void) {
    if (PlatFaultHit(kPlatFaultSlotAlloc)) return kPlatNoSlot;
    std::lock_guard<std::mutex> lock(g_allocation);
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        uint64_t generation = g_generation[i].load();
        if (!Allocated(generation)) {
            g_generation[i].store(generation + 1);
            return i;
        }
    }
    return kPlatNoSlot;
}

int PlatSlotSet(uint32_t index, void *value) {
    if (PlatFaultHit(kPlatFaultSlotSet)) return 0;
    if (index >= kSlotCount) return 0;
    uint64_t generation = g_generation[index].load();
    if (!Allocated(generation)) return 0;
    ThreadValue *values = ThreadValues(true);
    if (values == nullptr) return 0;
    values[index].generation = generation;
    values[index].value = value;
    return 1;
}

void *PlatSlotGet(uint32_t index) {
    if (index >= kSlotCount) return nullptr;
    uint64_t generation = g_generation[index].load();
    if (!Allocated(generation)) return nullptr;
    ThreadValue *values = ThreadValues(false);
    if (values == nullptr || values[index].generation != generation) return nullptr;
    return values[index].value;
}

int PlatSlotFree(uint32_t index) {
    if (index >= kSlotCount) return 0;
    std::lock_guard<std::mutex> lock(g_allocation);
    uint64_t generation = g_generation[index].load();
    if (!Allocated(generation)) return 0;
    g_generation[index].store(generation + 1);
    return 1;
}
