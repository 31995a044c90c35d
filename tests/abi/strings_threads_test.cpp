// The whole road of a host, on many threads at once: each thread makes its own
// handle, names the MLG file, switches between the two languages and checks
// every text through both lookups, then releases the handle. Checks are
// gathered per thread and reported by the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "QVRlangW.h"
#include "ini_fixtures.h"
#include "mlg_fixtures.h"
#include "test_support.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>

#include <thread>
#endif

namespace {

using qvrtest::Rec;
using qvrtest::Session;
using qvrtest::TempDir;

constexpr int kThreads = 16;
constexpr int kRounds = 12;
constexpr uint16_t kTexts = 60;

// Text `number` of block `position`: non-ASCII, so that the ANSI lookup has a
// conversion to make.
std::string TextOf(int position, uint16_t number) {
    return (position == 0 ? "Ü-en-" : "Ä-de-") + std::to_string(number);
}
std::string AnsiOf(int position, uint16_t number) {
    return (position == 0 ? "\xDC-en-" : "\xC4-de-") + std::to_string(number);
}

using qvrtest::LetOthersRun;
using qvrtest::RunOnThreads;

TEST(HostRoad, ManyThreadsEachWithItsOwnHandle) {
    TempDir dir;
    std::vector<mlgw::MlgBlock> blocks(2);
    for (int position = 0; position < 2; ++position)
        for (uint16_t n = kTexts; n > 0; --n) blocks[size_t(position)].records.push_back(Rec(n, TextOf(position, n)));
    // Two copies, so that the threads do not all name the same path.
    const std::string mlg[2] = {dir.Path("one.mlg"), dir.Path("two.mlg")};
    for (const std::string &path : mlg) qvrtest::WriteFile(path, mlgw::WriteMlg(blocks));
    const std::string ini = dir.Path("languages.ini");
    qvrtest::WriteFile(ini, qvrtest::ini::ExampleIni());

    // The main thread's handle puts the override in place for every thread and
    // switches it off when the test ends.
    Session main;
    ASSERT_EQ(main.UseIni(ini), 1);

    std::vector<std::string> failures(kThreads);
    std::atomic<int> ready{0};
    RunOnThreads(kThreads, [&](int index) {
        std::string &failed = failures[size_t(index)];
        auto check = [&failed, index](bool ok, const std::string &what) {
            if (!ok && failed.size() < 2000) failed += "thread " + std::to_string(index) + ": " + what + "\n";
        };
        // Everyone starts together.
        ready.fetch_add(1);
        while (ready.load() < kThreads) LetOthersRun();

        const TlsHandle handle = InitializeQVRlagTls();
        check(handle != QVRLANGW_INVALID_HANDLE, "no handle");
        if (handle == QVRLANGW_INVALID_HANDLE) return;
        check(SetMLGFile(handle, qvrtest::Wide(mlg[index % 2]).c_str()) == 1, "SetMLGFile");
        for (int round = 0; round < kRounds; ++round) {
            const int position = (index + round) % 2;
            const int32_t id = position == 0 ? 1033 : 1031;
            check(SetActiveLanguage(handle, id) == 1, "SetActiveLanguage " + std::to_string(id));
            int32_t active = 0;
            check(GetActiveLanguage(handle, &active) == 1 && active == id,
                  "GetActiveLanguage gave " + std::to_string(active) + " for " + std::to_string(id));
            for (uint16_t n = 1; n <= kTexts; ++n) {
                QvrWChar wide[64];
                const std::string where = "round " + std::to_string(round) + ", text " + std::to_string(n);
                check(GetLanguageStringW(handle, n, wide, 63) == 1 && qvrtest::Utf8Of(wide) == TextOf(position, n),
                      where + " (W)");
                char ansi[64];
                check(GetLanguageStringA(handle, n, ansi, sizeof ansi) == 1 && std::string(ansi) == AnsiOf(position, n),
                      where + " (A)");
            }
            QvrWChar none[4] = {1, 1, 1, 1};
            check(GetLanguageStringW(handle, kTexts + 1, none, 3) == 0 && none[0] == 1,
                  "a number without text was found");
        }
        check(UnInitializeQVRlagTls(handle) == 1, "UnInitializeQVRlagTls");
        check(SetMLGFile(handle, qvrtest::Wide(mlg[0]).c_str()) == 0, "the released handle still works");
    });
    for (const std::string &f : failures) EXPECT_TRUE(f.empty()) << f;
}

}  // namespace
