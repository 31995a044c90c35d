// What the benchmark programs share: named registration, the timed loop
// under callgrind's control, and the ratios printed after a run.
//
// Names are "group/implementation/argument". The implementation "library" is
// the library's own; every other one is a baseline written in the benchmark.
// After a run the ratios library / baseline are printed for every baseline of
// the same group and argument, in real time. bench/callgrind.sh runs the same
// program under callgrind and prints the same ratios in instructions.
//
// Under callgrind (QVR_CALLGRIND=1 in the environment, as callgrind.sh sets
// it) every benchmark runs its given number of iterations once; collection is
// on only inside its timed loop, and a dump after the loop names the
// benchmark and the iterations, so that the script can divide.
#ifndef QVR_BENCH_SUPPORT_H
#define QVR_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <valgrind/callgrind.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qvrbench {

// An ASCII text (a path, a key) in the library's UTF-16.
inline std::u16string Utf16(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Writes `bytes` (a string or a vector of bytes) to `path`; aborts when it
// cannot.
template <typename Bytes>
void WriteFile(const std::string &path, const Bytes &bytes) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
    fclose(f);
}

inline bool UnderCallgrind() {
    const char *flag = getenv("QVR_CALLGRIND");
    return flag != nullptr && strcmp(flag, "1") == 0;
}

inline std::string &CurrentName() {
    static std::string name;
    return name;
}

// Registers `name`; `body` runs its timed loop through Measure.
// `callgrindIterations` is the number of iterations under callgrind; times
// are shown in `unit`.
inline void Add(const std::string &name, benchmark::IterationCount callgrindIterations,
                std::function<void(benchmark::State &)> body, benchmark::TimeUnit unit = benchmark::kNanosecond) {
    benchmark::internal::Benchmark *b = benchmark::RegisterBenchmark(name.c_str(), [name, body](benchmark::State &s) {
        CurrentName() = name;
        body(s);
    });
    b->Unit(unit);
    if (UnderCallgrind()) b->Iterations(callgrindIterations);
}

// The timed loop: `step()` once per iteration. Collection is toggled around
// the loop alone, so that no set-up counts.
template <typename Step>
void Measure(benchmark::State &state, Step step) {
    CALLGRIND_TOGGLE_COLLECT;
    for (auto _ : state) step();
    CALLGRIND_TOGGLE_COLLECT;
    const std::string label = CurrentName() + " iterations " + std::to_string(state.iterations());
    CALLGRIND_DUMP_STATS_AT(label.c_str());
}

// Prints, after the console report, library / baseline for each baseline of
// the same group and argument.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // With repetitions, the median stands for the benchmark; the other
    // aggregates give no ratio.
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") times_[run.run_name.str()] = run.GetAdjustedRealTime();
            } else if (medians_.count(run.run_name.str()) == 0) {
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") medians_.insert(run.run_name.str());
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printf("\nratios in real time (library / baseline, same run; lower is better)\n");
        for (const auto &library : times_) {
            std::string group, impl, arg;
            if (!Split(library.first, group, impl, arg) || impl != "library") continue;
            for (const auto &other : times_) {
                std::string g, i, a;
                if (!Split(other.first, g, i, a) || g != group || a != arg || i == "library" || other.second <= 0) continue;
                printf("  %-28s vs %-10s %6.2fx\n", library.first.c_str(), i.c_str(), library.second / other.second);
            }
        }
    }

  private:
    static bool Split(const std::string &name, std::string &group, std::string &impl, std::string &arg) {
        const size_t a = name.find('/'), b = name.find('/', a == std::string::npos ? a : a + 1);
        if (a == std::string::npos || b == std::string::npos) return false;
        group = name.substr(0, a);
        impl = name.substr(a + 1, b - a - 1);
        arg = name.substr(b + 1);
        return true;
    }
    std::map<std::string, double> times_;
    std::set<std::string> medians_;
};

inline int RunAll(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace qvrbench

#endif
