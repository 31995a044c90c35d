// The POSIX slots: values kept per slot and thread without any code of the
// library running when a thread ends.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "test_support.h"

namespace {

// A slot for one test, freed at its end.
class TestSlot {
  public:
    TestSlot() : index_(PlatSlotAlloc()) {}
    ~TestSlot() {
        if (index_ != kPlatNoSlot) PlatSlotFree(index_);
    }
    uint32_t index() const { return index_; }

  private:
    uint32_t index_;
};

TEST(PosixSlots, EveryThreadOfManyKeepsItsOwnValueInOneSlot) {
    TestSlot slot;
    ASSERT_NE(slot.index(), kPlatNoSlot);
    int mine = 0;
    ASSERT_EQ(PlatSlotSet(slot.index(), &mine), 1);
    constexpr int kThreads = 12;
    std::vector<int> values(kThreads);
    std::atomic<int> stored{0};
    std::vector<std::string> wrong(kThreads);
    qvrtest::RunOnThreads(kThreads, [&](int t) {
        if (PlatSlotGet(slot.index()) != nullptr) wrong[t] += "saw a value before storing one; ";
        if (PlatSlotSet(slot.index(), &values[t]) != 1) wrong[t] += "store refused; ";
        // All store before any reads back, so that every entry exists at once.
        stored.fetch_add(1);
        while (stored.load() < kThreads) qvrtest::LetOthersRun();
        if (PlatSlotGet(slot.index()) != &values[t]) wrong[t] += "read another value; ";
        if (PlatSlotSet(slot.index(), nullptr) != 1 || PlatSlotGet(slot.index()) != nullptr)
            wrong[t] += "clearing its value failed; ";
    });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], "") << "thread " << t;
    EXPECT_EQ(PlatSlotGet(slot.index()), &mine) << "the other threads changed this thread's value";
}

TEST(PosixSlots, FreeEmptiesTheSlotForLivingAndEndedThreads) {
    const uint32_t index = PlatSlotAlloc();
    ASSERT_NE(index, kPlatNoSlot);
    int values[4];
    // Threads that store and end: their entries stay until the slot goes.
    qvrtest::RunOnThreads(4, [&](int t) { PlatSlotSet(index, &values[t]); });
    int mine = 0;
    ASSERT_EQ(PlatSlotSet(index, &mine), 1);

    // A thread that stored lives on while the slot is freed and handed out again.
    std::atomic<int> phase{0};
    void *seenAfterFree = &mine;
    void *seenAfterRealloc = &mine;
    int livingValue = 0;
    std::thread living([&] {
        PlatSlotSet(index, &livingValue);
        phase.store(1);
        while (phase.load() != 2) qvrtest::LetOthersRun();
        seenAfterFree = PlatSlotGet(index);
        phase.store(3);
        while (phase.load() != 4) qvrtest::LetOthersRun();
        seenAfterRealloc = PlatSlotGet(index);
    });
    while (phase.load() != 1) qvrtest::LetOthersRun();
    ASSERT_EQ(PlatSlotFree(index), 1);
    phase.store(2);
    while (phase.load() != 3) qvrtest::LetOthersRun();
    // The lowest free index comes back, which is this one.
    const uint32_t again = PlatSlotAlloc();
    phase.store(4);
    living.join();
    EXPECT_EQ(seenAfterFree, nullptr) << "a living thread kept its value past the free";
    EXPECT_EQ(again, index);
    EXPECT_EQ(seenAfterRealloc, nullptr) << "a living thread's old value came back with the index";
    EXPECT_EQ(PlatSlotGet(again), nullptr) << "this thread's old value came back with the index";
    std::atomic<int> wrong{0};
    qvrtest::RunOnThreads(6, [&](int) {
        if (PlatSlotGet(again) != nullptr) wrong.fetch_add(1);
        int own = 0;
        if (PlatSlotSet(again, &own) != 1 || PlatSlotGet(again) != &own) wrong.fetch_add(1);
    });
    EXPECT_EQ(wrong.load(), 0) << "a new thread found a value of an ended one, or lost its own";
    EXPECT_EQ(PlatSlotFree(again), 1);
}

// A host's own thread key, whose destructor runs when the thread ends and
// still reads the thread's value of a slot, as exit-time code of a host may.
struct ExitProbe {
    uint32_t slot;
    std::atomic<void *> seen{nullptr};
    std::atomic<bool> ran{false};
};
pthread_key_t g_probeKey;

void ProbeAtThreadEnd(void *arg) {
    auto *probe = static_cast<ExitProbe *>(arg);
    probe->seen.store(PlatSlotGet(probe->slot));
    probe->ran.store(true);
}

TEST(PosixSlots, ValuesStayReadableInCodeRunAtThreadEnd) {
    TestSlot slot;
    ASSERT_NE(slot.index(), kPlatNoSlot);
    // The layer has stored a value before the host makes its key, so that
    // whatever the layer sets up per process comes first.
    int early = 0;
    ASSERT_EQ(PlatSlotSet(slot.index(), &early), 1);
    ASSERT_EQ(pthread_key_create(&g_probeKey, ProbeAtThreadEnd), 0);
    ExitProbe probe;
    probe.slot = slot.index();
    int value = 0;
    std::thread thread([&] {
        // The key comes before the thread's first value, so a per-thread
        // store made on that first value would be torn down first.
        pthread_setspecific(g_probeKey, &probe);
        PlatSlotSet(slot.index(), &value);
    });
    thread.join();
    pthread_key_delete(g_probeKey);
    ASSERT_TRUE(probe.ran.load());
    EXPECT_EQ(probe.seen.load(), &value);
}

// Threads keep storing and reading their own values in one index while
// another thread frees it, allocates it again and stores its own: no thread
// ever reads a value that is not its own.
TEST(PosixSlots, ReadersRacingAFreeNeverSeeAnotherThreadsValue) {
    const uint32_t index = PlatSlotAlloc();
    ASSERT_NE(index, kPlatNoSlot);
    constexpr int kReaders = 4;
    constexpr int kRounds = 2000;
    std::atomic<bool> done{false};
    std::atomic<int> foreign{0};
    int freerValue = 0;
    qvrtest::RunOnThreads(kReaders + 1, [&](int t) {
        if (t == kReaders) {
            for (int round = 0; round < kRounds; ++round) {
                PlatSlotFree(index);
                if (PlatSlotAlloc() != index) foreign.fetch_add(1000000);
                PlatSlotSet(index, &freerValue);
                if (PlatSlotGet(index) != &freerValue) foreign.fetch_add(1);
            }
            done.store(true);
            return;
        }
        int own = 0;
        while (!done.load()) {
            PlatSlotSet(index, &own);
            void *seen = PlatSlotGet(index);
            if (seen != nullptr && seen != &own) foreign.fetch_add(1);
        }
    });
    EXPECT_EQ(foreign.load(), 0);
    EXPECT_EQ(PlatSlotFree(index), 1);
}

}  // namespace
