// Two applications that each ship their own copy of the library: the INI
// override one sets is shared by every process that loads the same copy and
// by no process that loads another, as a DLL's shared section is. Each case
// runs in child processes that load the copies by path.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "loaded_library.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

namespace {

using qvrtest::Failed;
using qvrtest::HoldingChild;
using qvrtest::InChild;
using qvrtest::LoadedLibrary;

class Copies : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string built = qvrtest::ReadFile(qvrtest::BuiltLibrary());
        ASSERT_FALSE(built.empty()) << qvrtest::BuiltLibrary();
        for (const std::string *copy : {&copyA_, &copyB_}) {
            ASSERT_EQ(mkdir(copy->substr(0, copy->rfind('/')).c_str(), 0755), 0);
            qvrtest::WriteFile(*copy, built);
        }
        qvrtest::WriteFile(iniA_, qvrtest::ini::MakeIni("1", "0", {{"A", "4301", "1252"}}));
        qvrtest::WriteFile(iniB_, qvrtest::ini::MakeIni("1", "0", {{"B", "4302", "1252"}}));
    }

    // The copies go with the test, and so do their shared memory objects,
    // which the library leaves in place for the next process of that copy.
    void TearDown() override {
        for (const std::string *copy : {&copyA_, &copyB_})
            for (const char *suffix : {"", ".guard"}) unlink(qvrtest::SharedBlockFile(*copy, geteuid(), suffix).c_str());
    }

    // Inside a child: `lib` switches to `ini` and a new handle then shows `id`.
    int Switch(LoadedLibrary &lib, const std::string &ini, const std::string &id, int step) {
        TlsHandle h = lib.Initialize();
        if (lib.SetIniFile(h, qvrtest::Wide(ini).c_str()) != 1) return Failed(step, "switch to " + ini + " refused");
        lib.UnInitialize(h);
        std::string active = lib.ActiveOfNewHandle();
        if (active != id) return Failed(step, "after the switch a new handle shows " + active);
        return 0;
    }

    // Inside a child: switches the override of `lib` off again.
    void Off(LoadedLibrary &lib) {
        TlsHandle h = lib.Initialize();
        lib.SetIniFile(h, qvrtest::Wide(dir_.Path("absent.ini")).c_str());
        lib.UnInitialize(h);
    }

    // Inside a child: a new handle of the copy at `path` shows `id`.
    int Shows(const std::string &path, const std::string &id, int step) {
        LoadedLibrary lib(path);
        if (!lib.Loaded()) return Failed(step, "load " + path + ": " + lib.Error());
        std::string active = lib.ActiveOfNewHandle();
        if (active != id) return Failed(step, path + ": a new handle shows " + active + ", not " + id);
        return 0;
    }

    qvrtest::TempDir dir_;
    const std::string copyA_ = dir_.Path("a") + "/libqvrlangw.so";
    const std::string copyB_ = dir_.Path("b") + "/libqvrlangw.so";
    const std::string iniA_ = dir_.Path("a.ini");
    const std::string iniB_ = dir_.Path("b.ini");
};

TEST_F(Copies, TwoCopiesInOneProcessEachKeepTheirOwnOverride) {
    std::string end = InChild([&] {
        LoadedLibrary a(copyA_), b(copyB_);
        if (!a.Loaded() || !b.Loaded()) return Failed(2, "load: " + a.Error() + b.Error());
        if (int r = Switch(a, iniA_, "4301", 3)) return r;
        // No INI file lies beside copy b, and a's override is not b's.
        std::string active = b.ActiveOfNewHandle();
        if (active != "none") return Failed(4, "copy b follows copy a's override: " + active);
        if (int r = Switch(b, iniB_, "4302", 5)) return r;
        active = a.ActiveOfNewHandle();
        if (active != "4301") return Failed(6, "copy a follows copy b's override: " + active);
        Off(a);
        Off(b);
        return 0;
    });
    EXPECT_EQ(end, "exit 0");
}

TEST_F(Copies, ProcessesShareTheOverrideOfTheCopyTheyLoad) {
    // The holder loads copy a, switches it to a.ini and keeps it loaded.
    LoadedLibrary *held = nullptr;
    HoldingChild holder(
        [&] {
            held = new LoadedLibrary(copyA_);
            if (!held->Loaded()) return Failed(2, "load: " + held->Error());
            return Switch(*held, iniA_, "4301", 3);
        },
        [&] {
            Off(*held);
            return 0;
        });
    ASSERT_TRUE(holder.Ready());

    // Each object belongs to its user alone.
    struct stat st;
    ASSERT_EQ(stat(qvrtest::SharedBlockFile(copyA_, geteuid()).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(InChild([&] { return Shows(copyA_, "4301", 4); }), "exit 0")
        << "a process started afresh with the same copy";
    EXPECT_EQ(InChild([&] { return Shows(copyB_, "none", 5); }), "exit 0") << "a process with the other copy";
    EXPECT_EQ(InChild([&] {
                  LoadedLibrary b(copyB_);
                  if (!b.Loaded()) return Failed(6, "load: " + b.Error());
                  return Switch(b, iniB_, "4302", 7);
              }),
              "exit 0");
    EXPECT_EQ(InChild([&] { return Shows(copyA_, "4301", 8); }), "exit 0")
        << "the other copy's switch reached this copy";
    EXPECT_EQ(holder.Finish(), "exit 0");
}

}  // namespace
