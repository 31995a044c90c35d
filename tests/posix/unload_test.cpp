// A host that loads the library at run time and unloads it again while its
// threads live on. Each case runs in a child process of its own (a crash there
// is a failed case, not a lost test program), which loads libqvrlangw.so by
// path; this program does not link it, so dlclose really unmaps it.
#include <gtest/gtest.h>

#include <pthread.h>

#include <memory>
#include <string>
#include <vector>

#include "loaded_library.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Failed;
using qvrtest::InChild;
using qvrtest::LoadedLibrary;
using qvrtest::WorkerThread;

// How many more thread keys this process can create.
int FreeThreadKeys() {
    std::vector<pthread_key_t> keys;
    pthread_key_t key;
    while (keys.size() < 100000 && pthread_key_create(&key, nullptr) == 0) keys.push_back(key);
    for (pthread_key_t k : keys) pthread_key_delete(k);
    return static_cast<int>(keys.size());
}

class Unload : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(qvrtest::FileExists(library_)) << library_;
        qvrtest::WriteFile(ini_, qvrtest::ini::ExampleIni("1"));
        qvrtest::WriteFile(mlg_, qvrtest::ExampleMlg());
    }

    // Inside a child: a handle of the calling thread in `lib`, named to the
    // fixture files, must give text 9 of the active position 1. Switches the
    // INI override off again before it returns. 0 when all went well.
    int UseHandle(LoadedLibrary &lib, TlsHandle h, int step) {
        if (h == QVRLANGW_INVALID_HANDLE) return Failed(step, "no handle");
        if (lib.SetIniFile(h, qvrtest::Wide(ini_).c_str()) != 1) return Failed(step, "INI file refused");
        if (lib.SetMlgFile(h, qvrtest::Wide(mlg_).c_str()) != 1) return Failed(step, "MLG file refused");
        std::string text = lib.Text(h, 9);
        lib.SetIniFile(h, qvrtest::Wide(dir_.Path("absent.ini")).c_str());
        if (text != "Größe") return Failed(step, "text 9 is \"" + text + "\"");
        return 0;
    }

    const std::string library_ = qvrtest::BuiltLibrary();
    qvrtest::TempDir dir_;
    const std::string ini_ = dir_.Path("lang.ini");
    const std::string mlg_ = dir_.Path("texts.mlg");
};

TEST_F(Unload, ThreadsThatMadeHandlesEndAfterTheLibraryIsGone) {
    struct Row {
        const char *name;
        int threads;   // threads that make a handle and live on
        bool release;  // each releases its handle before the unload
    };
    const Row rows[] = {
        {"one thread keeps its handle", 1, false},
        {"one thread released its handle", 1, true},
        {"three threads keep theirs", 3, false},
    };
    for (const Row &row : rows) {
        std::string end = InChild([&] {
            LoadedLibrary lib(library_);
            if (!lib.Loaded()) return Failed(2, "load: " + lib.Error());
            std::vector<std::unique_ptr<WorkerThread>> threads;
            for (int i = 0; i < row.threads; ++i) {
                threads.emplace_back(new WorkerThread);
                int result = 0;
                threads.back()->Run([&] {
                    TlsHandle h = lib.Initialize();
                    result = h == QVRLANGW_INVALID_HANDLE ? 0 : row.release ? lib.UnInitialize(h) : 1;
                });
                if (result != 1) return Failed(3, "a thread got no handle, or could not release it");
            }
            if (!lib.Unload()) return Failed(4, "dlclose failed");
            if (qvrtest::LibraryLoaded(library_)) return Failed(5, "still mapped after dlclose");
            for (auto &t : threads) t->Finish();
            return 0;
        });
        EXPECT_EQ(end, "exit 0") << row.name;
    }
}

TEST_F(Unload, LoadedAgainWhileAThreadOfTheFirstLoadLivesOn) {
    std::string end = InChild([&] {
        // The survivor makes a handle in the first load and lives through
        // the second; it ends once both are gone.
        WorkerThread survivor;
        TlsHandle old = QVRLANGW_INVALID_HANDLE;
        {
            LoadedLibrary first(library_);
            if (!first.Loaded()) return Failed(2, "first load: " + first.Error());
            survivor.Run([&] { old = first.Initialize(); });
            if (old == QVRLANGW_INVALID_HANDLE) return Failed(3, "no handle in the first load");
            if (!first.Unload() || qvrtest::LibraryLoaded(library_)) return Failed(4, "first unload");
        }
        LoadedLibrary again(library_);
        if (!again.Loaded()) return Failed(5, "second load: " + again.Error());
        // This thread's handle comes first, so that it takes the slot (and
        // any other per-thread state) that the survivor had in the first load.
        TlsHandle main = again.Initialize();
        if (int r = UseHandle(again, main, 6)) return r;
        int result = 0;
        survivor.Run([&] {
            int32_t id = 0;
            if (again.GetActive(old, &id) != 0) {
                result = Failed(7, "a handle of the first load is valid in the second");
                return;
            }
            TlsHandle mine = again.Initialize();
            result = UseHandle(again, mine, 8);
            if (result == 0 && again.UnInitialize(mine) != 1) result = Failed(9, "release in the second load");
        });
        if (result != 0) return result;
        int32_t id = 0;
        if (again.GetActive(main, &id) != 1) return Failed(10, "the main thread lost its handle");
        if (again.UnInitialize(main) != 1) return Failed(11, "release on the main thread");
        if (!again.Unload() || qvrtest::LibraryLoaded(library_)) return Failed(12, "second unload");
        survivor.Finish();
        return 0;
    });
    EXPECT_EQ(end, "exit 0");
}

TEST_F(Unload, ManyLoadCyclesTakeNoThreadKey) {
    constexpr int kCycles = 1100;  // more than the 1,024 keys a process has
    std::string end = InChild([&] {
        const int freeBefore = FreeThreadKeys();
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            LoadedLibrary lib(library_);
            if (!lib.Loaded()) return Failed(2, "load in cycle " + std::to_string(cycle) + ": " + lib.Error());
            TlsHandle h = lib.Initialize();
            if (h == QVRLANGW_INVALID_HANDLE) return Failed(3, "no handle in cycle " + std::to_string(cycle));
            if (lib.UnInitialize(h) != 1) return Failed(4, "release in cycle " + std::to_string(cycle));
            if (!lib.Unload()) return Failed(5, "unload in cycle " + std::to_string(cycle));
        }
        const int freeAfter = FreeThreadKeys();
        if (freeAfter != freeBefore)
            return Failed(6, std::to_string(freeBefore - freeAfter) + " thread keys taken by " +
                                 std::to_string(kCycles) + " load cycles");
        return 0;
    });
    EXPECT_EQ(end, "exit 0");
}

}  // namespace
