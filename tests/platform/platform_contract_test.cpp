// The contract of platform/platform.h, one source for both layers: run
// natively against the POSIX layer and under Wine against the Win32 layer.
// Thread-local slots (their values per thread, after they are freed, indexes
// never allocated), the module file name and short buffers, the shared
// block's alignment, profile reads cut to capacity, the INI write that adds
// a key or fails, files by wide path. What only one system does is
// tested in tests/posix and tests/win32.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

using qvrtest::TempDir;
using qvrtest::WString;

constexpr QvrWChar kUnitSentinel = 0xBEEF;

// Runs `body` on a new thread and waits for it.
template <typename F>
void OnOtherThread(F body) {
    std::thread t(body);
    t.join();
}

// ---- Module file name -------------------------------------------------------------

TEST(PlatformContract, ModuleFileNameNeedsRoomForTheWholeNameAndItsTerminator) {
    // The static library has no module entry, so the layer holds no module
    // handle, and null stands for the module that holds the layer: this
    // program.
    EXPECT_EQ(PlatModuleHandle(), nullptr);
    const WString expected = qvrtest::Wide(qvrtest::SelfProgram());
    const uint32_t length = static_cast<uint32_t>(expected.size());
    ASSERT_GT(length, 3u);
    ASSERT_LT(length, 2047u);
    constexpr size_t kGuard = 8;
    struct Case {
        uint32_t capacity;
        int result;
    };
    const Case cases[] = {
        {0, 0}, {1, 0}, {length - 1, 0}, {length, 0}, {length + 1, 1}, {length + 2, 1}, {2048, 1},
    };
    for (const Case &c : cases) {
        const std::string what = "capacity " + std::to_string(c.capacity) + " for " + std::to_string(length) + " units";
        std::vector<QvrWChar> buffer(c.capacity + kGuard, kUnitSentinel);
        EXPECT_EQ(PlatModuleFileName(PlatModuleHandle(), buffer.data(), c.capacity), c.result) << what;
        for (size_t i = c.capacity; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], kUnitSentinel) << what << ": written at " << i;
        if (c.result == 1) {
            EXPECT_EQ(WString(buffer.data()), expected) << what;
        }
        if (c.capacity == 0) {
            EXPECT_EQ(buffer[0], kUnitSentinel) << what;
        }
    }
}

// ---- Thread-local slots -------------------------------------------------------------

TEST(PlatformContract, SlotValuesBelongToTheirThread) {
    int mine = 0, theirs = 0;
    const uint32_t slot = PlatSlotAlloc();
    ASSERT_NE(slot, kPlatNoSlot);
    EXPECT_EQ(PlatSlotGet(slot), nullptr) << "a new slot is empty";
    ASSERT_EQ(PlatSlotSet(slot, &mine), 1);
    OnOtherThread([&] {
        EXPECT_EQ(PlatSlotGet(slot), nullptr) << "another thread sees this thread's value";
        EXPECT_EQ(PlatSlotSet(slot, &theirs), 1);
        EXPECT_EQ(PlatSlotGet(slot), &theirs);
    });
    EXPECT_EQ(PlatSlotGet(slot), &mine);
    EXPECT_EQ(PlatSlotFree(slot), 1);
}

TEST(PlatformContract, FreedSlotIsEmptyEverywhereAndRefusesValues) {
    int mine = 0, theirs = 0, later = 0;
    const uint32_t slot = PlatSlotAlloc();
    ASSERT_NE(slot, kPlatNoSlot);
    ASSERT_EQ(PlatSlotSet(slot, &mine), 1);

    // A thread that stored a value and is still running when the slot goes.
    std::atomic<int> step{0};
    void *seenAfterFree = &later;
    int setAfterFree = -1;
    std::thread other([&] {
        PlatSlotSet(slot, &theirs);
        step = 1;
        while (step != 2) std::this_thread::yield();
        seenAfterFree = PlatSlotGet(slot);
        setAfterFree = PlatSlotSet(slot, &theirs);
    });
    while (step != 1) std::this_thread::yield();
    ASSERT_EQ(PlatSlotFree(slot), 1);
    step = 2;
    other.join();

    EXPECT_EQ(seenAfterFree, nullptr) << "the other thread's value outlived the slot";
    EXPECT_EQ(setAfterFree, 0) << "a freed slot took a value on the other thread";
    EXPECT_EQ(PlatSlotGet(slot), nullptr);
    EXPECT_EQ(PlatSlotSet(slot, &later), 0) << "a freed slot took a value";
    EXPECT_EQ(PlatSlotGet(slot), nullptr) << "a freed slot keeps a value";
    EXPECT_EQ(PlatSlotFree(slot), 0) << "freed twice";

    // Allocated again (possibly the same index): empty in every thread.
    const uint32_t again = PlatSlotAlloc();
    ASSERT_NE(again, kPlatNoSlot);
    EXPECT_EQ(PlatSlotGet(again), nullptr);
    OnOtherThread([&] { EXPECT_EQ(PlatSlotGet(again), nullptr); });
    EXPECT_EQ(PlatSlotFree(again), 1);
}

TEST(PlatformContract, IndexesNeverAllocatedAreRefused) {
    int value = 0;
    // A free index below the limit Windows sets, the limit itself, beyond it,
    // and the failure value.
    const uint32_t probe = PlatSlotAlloc();
    ASSERT_NE(probe, kPlatNoSlot);
    ASSERT_EQ(PlatSlotFree(probe), 1);
    const uint32_t indexes[] = {probe, 1088, 5000, 0x7FFFFFFF, kPlatNoSlot};
    for (uint32_t index : indexes) {
        EXPECT_EQ(PlatSlotGet(index), nullptr) << index;
        EXPECT_EQ(PlatSlotSet(index, &value), 0) << index;
        EXPECT_EQ(PlatSlotGet(index), nullptr) << index;
        EXPECT_EQ(PlatSlotFree(index), 0) << index;
    }
}

TEST(PlatformContract, SlotsRunOutAndComeBack) {
    // Every slot the layer can give, then one more: none; a freed one can be
    // had again.
    std::vector<uint32_t> slots;
    for (uint32_t slot; slots.size() < 5000 && (slot = PlatSlotAlloc()) != kPlatNoSlot;) slots.push_back(slot);
    ASSERT_FALSE(slots.empty());
    EXPECT_LT(slots.size(), 5000u) << "slots without end";
    EXPECT_EQ(PlatSlotAlloc(), kPlatNoSlot) << "a slot after the last one";
    for (size_t i = 0; i < slots.size(); ++i)
        for (size_t j = 0; j < i; ++j) ASSERT_NE(slots[i], slots[j]) << "one index handed out twice";
    int value = 0;
    ASSERT_EQ(PlatSlotSet(slots.back(), &value), 1);
    ASSERT_EQ(PlatSlotFree(slots.back()), 1);
    const uint32_t again = PlatSlotAlloc();
    EXPECT_NE(again, kPlatNoSlot) << "a freed slot is not handed out again";
    EXPECT_EQ(PlatSlotGet(again), nullptr) << "the slot came back with its old value";
    slots.back() = again;
    for (uint32_t slot : slots) {
        if (slot != kPlatNoSlot) {
            EXPECT_EQ(PlatSlotFree(slot), 1) << slot;
        }
    }
}

// ---- The shared block ----------------------------------------------------------------

TEST(PlatformContract, SharedBlockIsOneBlockAlignedToFourBytes) {
    auto *block = static_cast<unsigned char *>(PlatSharedBlock());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u);
    EXPECT_EQ(PlatSharedBlock(), block) << "one block";
    std::atomic<void *> seen{nullptr};
    OnOtherThread([&] { seen = PlatSharedBlock(); });
    EXPECT_EQ(seen.load(), block) << "another thread's block";
    // Writable over its whole size.
    const unsigned char last = block[kPlatSharedBlockSize - 1];
    block[kPlatSharedBlockSize - 1] = static_cast<unsigned char>(last ^ 0xFF);
    EXPECT_EQ(block[kPlatSharedBlockSize - 1], static_cast<unsigned char>(last ^ 0xFF));
    block[kPlatSharedBlockSize - 1] = last;
}

// ---- INI files -------------------------------------------------------------------------

TEST(PlatformContract, IniReadCutsToCapacityLessOne) {
    TempDir dir;
    const WString path = qvrtest::Wide(dir.Path("cut.ini"));
    qvrtest::WriteFile(dir.Path("cut.ini"), std::string("[s]\r\nk=abcdef\r\n"));
    struct Case {
        const QvrWChar *key;
        uint32_t capacity;
        const QvrWChar *text;  // null: nothing written at all
        uint32_t result;
    };
    const Case cases[] = {
        {W("k"), 0, nullptr, 0},       {W("k"), 1, W(""), 0},          {W("k"), 2, W("a"), 1},
        {W("k"), 6, W("abcde"), 5},    {W("k"), 7, W("abcdef"), 6},    {W("k"), 16, W("abcdef"), 6},
        {W("none"), 3, W("ER"), 2},    {W("none"), 16, W("ERROR"), 5},
    };
    for (const Case &c : cases) {
        const std::string what = qvrtest::ToUtf8(c.key) + ", capacity " + std::to_string(c.capacity);
        std::vector<QvrWChar> buffer(c.capacity + 4, kUnitSentinel);
        EXPECT_EQ(PlatIniRead(path.c_str(), W("s"), c.key, W("ERROR"), buffer.data(), c.capacity), c.result) << what;
        if (c.text == nullptr) {
            EXPECT_EQ(buffer[0], kUnitSentinel) << what;
            continue;
        }
        EXPECT_EQ(WString(buffer.data()), c.text) << what;
        for (size_t i = c.capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kUnitSentinel) << what << " at " << i;
    }
}

// Whether a write creates a missing file differs between the layers (the
// POSIX one never does); both add the section and key to a file that exists.
TEST(PlatformContract, IniWriteAddsTheKeyOrFails) {
    TempDir dir;
    qvrtest::WriteFile(dir.Path("old.ini"), std::string("[other]\r\nx=1\r\n"));
    const WString path = qvrtest::Wide(dir.Path("old.ini"));
    ASSERT_EQ(PlatIniWrite(path.c_str(), W("main"), W("DefaultLanguage"), W("3")), 1);
    QvrWChar value[8];
    EXPECT_EQ(PlatIniRead(path.c_str(), W("main"), W("DefaultLanguage"), W("ERROR"), value, 8), 1u);
    EXPECT_EQ(WString(value), W("3"));
    EXPECT_EQ(PlatIniRead(path.c_str(), W("other"), W("x"), W("ERROR"), value, 8), 1u) << "the other key went";
    EXPECT_EQ(WString(value), W("1"));
    // A file in a directory that does not exist.
    const WString unreachable = qvrtest::Wide(dir.Path("no-such-dir")) + PlatPathSeparator() + W("x.ini");
    EXPECT_EQ(PlatIniWrite(unreachable.c_str(), W("main"), W("DefaultLanguage"), W("3")), 0);
}

// ---- Files by wide path -----------------------------------------------------------------

TEST(PlatformContract, FileOpensByAWidePathBeyondTheAnsiCodePage) {
    // Every system the suite runs on (NT 5.0 and later, POSIX) takes this
    // route for the MLG file.
    EXPECT_EQ(PlatWideFileOpen(), 1);
    TempDir dir;
    // Cyrillic and CJK: no single ANSI code page holds both.
    const std::string name = dir.Path("Gr\xC3\xB6\xC3\x9F" "e-\xD0\xB6-\xE6\x96\x87.bin");
    qvrtest::WriteFile(name, std::string("\x01\x02\x03\x04\x05", 5));
    const WString path = qvrtest::Wide(name);
    PlatFile *file = PlatFileOpenWide(path.c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(PlatFileSize(file), 5);
    unsigned char bytes[8] = {};
    EXPECT_EQ(PlatFileReadAt(file, 0, bytes, 8), 5u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 5);
    PlatFileClose(file);
    EXPECT_EQ(PlatFileOpenWide(qvrtest::Wide(dir.Path("absent.bin")).c_str()), nullptr);
}

}  // namespace
