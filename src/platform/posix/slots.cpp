// Thread-local slots, kept by slot rather than by thread, so that no code of
// the library has to run when a thread ends: a host may unload the library
// while threads that used it live on, and those threads end later without
// calling into code that is gone. There is no thread key and no destructor.
//
// A thread draws a token, a number never handed out twice while the module is
// loaded, the first time it stores a value. A slot holds one entry per thread
// that stored into it: that thread's token and value. The first entry lives in
// the slot itself; further ones come from the heap, stay on the slot's chain
// to be used again and are freed when the module unloads. Freeing a slot
// clears all its entries, so an index handed out again is empty in every
// thread. The entry of a thread that ended stays until its slot is freed, as
// the handle it belongs to does.
//
// Allocating, storing and freeing take one mutex; reading takes none. A
// reader finds its token, takes the value and checks that its token is still
// there: an entry cleared by a free and taken by another thread meanwhile is
// never read as its own.
//
// Every lookup of the library reads a slot, so the read does no more than
// this: a freed slot has no entry with a token (the free clears them all
// before the index can be handed out again), so the reader looks for its
// token without asking whether the slot is allocated; and a thread that never
// stored holds a token that no entry does, so it needs no test of its own.
#include <stdint.h>

#include <atomic>
#include <mutex>
#include <new>

#include "platform/layer.h"
#include "platform/platform.h"
#include "platform/posix/posix_layer.h"

namespace {

// As many as Windows guarantees a process.
constexpr uint32_t kSlotCount = 1088;

struct Entry {
    std::atomic<uint64_t> token{0};  // 0: unused
    std::atomic<void *> value{nullptr};
    std::atomic<Entry *> next{nullptr};
};

struct Slot {
    std::atomic<bool> allocated{false};
    Entry first;
};

Slot g_slots[kSlotCount];
std::mutex g_lock;
uint64_t g_lastToken = 0;  // under g_lock

// The token of a thread that has not stored yet. Tokens count up from 1 and
// an unused entry holds 0, so no entry ever holds this one.
constexpr uint64_t kNoToken = UINT64_MAX;

// The calling thread's token, kNoToken until it stores its first value. The
// loader sets it to kNoToken in every thread whenever it maps the module.
thread_local uint64_t t_token __attribute__((tls_model("initial-exec"))) = kNoToken;

// Under g_lock.
uint64_t OwnToken() {
    if (t_token == kNoToken) t_token = ++g_lastToken;
    return t_token;
}

}  // namespace

uint32_t LayerSlotAlloc(void) {
    std::lock_guard<std::mutex> lock(g_lock);
    for (uint32_t i = 0; i < kSlotCount; ++i) {
        if (!g_slots[i].allocated.load()) {
            g_slots[i].allocated.store(true);
            return i;
        }
    }
    return kPlatNoSlot;
}

int LayerSlotSet(uint32_t index, void *value) {
    if (index >= kSlotCount) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    Slot &slot = g_slots[index];
    if (!slot.allocated.load()) return 0;
    const uint64_t token = OwnToken();
    Entry *unused = nullptr;
    for (Entry *e = &slot.first; e != nullptr; e = e->next.load()) {
        uint64_t owner = e->token.load();
        if (owner == token) {
            e->value.store(value);
            return 1;
        }
        if (owner == 0 && unused == nullptr) unused = e;
    }
    if (value == nullptr) return 1;  // reads as empty already
    if (unused == nullptr) {
        unused = new (std::nothrow) Entry;
        if (unused == nullptr) return 0;
        unused->next.store(slot.first.next.load());
        slot.first.next.store(unused);
    }
    // The value goes first: a reader that meets the token finds its value.
    unused->value.store(value);
    unused->token.store(token);
    return 1;
}

void *PlatSlotGet(uint32_t index) {
    if (index >= kSlotCount) return nullptr;
    const uint64_t token = t_token;
    // A read that races a free of the slot finds its entry, as a read just
    // before the free would, or finds it cleared.
    for (Entry *e = &g_slots[index].first; e != nullptr; e = e->next.load(std::memory_order_acquire)) {
        if (e->token.load(std::memory_order_acquire) != token) continue;
        void *value = e->value.load(std::memory_order_acquire);
        // Still ours: then the value is the one this thread stored.
        return e->token.load(std::memory_order_acquire) == token ? value : nullptr;
    }
    return nullptr;
}

int PlatSlotFree(uint32_t index) {
    if (index >= kSlotCount) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    Slot &slot = g_slots[index];
    if (!slot.allocated.load()) return 0;
    slot.allocated.store(false);
    for (Entry *e = &slot.first; e != nullptr; e = e->next.load()) {
        e->token.store(0);
        e->value.store(nullptr);
    }
    return 1;
}

void PosixSlotsDetach() {
    std::lock_guard<std::mutex> lock(g_lock);
    for (Slot &slot : g_slots) {
        Entry *e = slot.first.next.exchange(nullptr);
        while (e != nullptr) {
            Entry *next = e->next.load();
            delete e;
            e = next;
        }
    }
}
