// The part of Google Benchmark's interface that engine_bench uses, for the Windows build, which
// has no build of the library: each case runs until it has taken half a second (or the fixed
// iterations it asks for) and prints its real time per iteration and its counters. Understands
// --benchmark_filter=REGEX and --benchmark_repetitions=N.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace benchmark {

// Only a millisecond unit exists, and Unit ignores it; times are always printed in milliseconds.
enum TimeUnit { kMillisecond };

// One run of a case: the case's function reads its argument through range and loops over the
// State. begin and the loop's end test stamp the start and stop times, and the case may fill
// counters, which Time copies out afterward.
class State {
  public:
    State(int64_t iterations, std::vector<int64_t> ranges)
        : iterations_(iterations), ranges_(std::move(ranges)) {}

    /// The loop over the iterations, timed from its start to its end.
    // Variables of this type may stay unused without a warning: for (auto _ : state).
    struct __attribute__((unused)) Value {};
    struct Iterator {
        // Counts Left down from the iteration count. The range loop ends when Left equals end()'s
        // zero, and that comparison is where the stop time is taken.
        State* Owner;
        int64_t Left;
        Value operator*() const { return {}; }
        Iterator& operator++() {
            --Left;
            return *this;
        }
        bool operator!=(const Iterator& other) const {
            // With 3 iterations the tests see 3, 2, 1 and then 0, and only that last test stamps
            // stop_, so Seconds covers the loop's runs alone.
            if (Left == other.Left) {
                Owner->stop_ = std::chrono::steady_clock::now();
                return false;
            }
            return true;
        }
    };
    // Stamping the start here leaves any setup code before the loop out of the measured time.
    Iterator begin() {
        start_ = std::chrono::steady_clock::now();
        return {this, iterations_};
    }
    Iterator end() { return {this, 0}; }

    /// Seconds the loop took.
    double Seconds() const { return std::chrono::duration<double>(stop_ - start_).count(); }

    // Cases registered without Arg or DenseRange get empty ranges, so range(0) throws
    // std::out_of_range for them.
    int64_t range(size_t i) const { return ranges_.at(i); }
    int64_t iterations() const { return iterations_; }

    std::map<std::string, double> counters;

  private:
    int64_t iterations_;
    std::vector<int64_t> ranges_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point stop_;
};

namespace internal {

struct Benchmark {
    std::string Name;
    void (*Function)(State&);
    std::vector<int64_t> Args;
    std::string ArgLabel;
    // Zero means the count grows by time; a positive value set by Iterations runs once with
    // exactly that count.
    int64_t FixedIterations = 0;

    Benchmark* Arg(int64_t a) {
        Args.push_back(a);
        return this;
    }
    // Both ends are included: DenseRange(1, 3) adds 1, 2 and 3, and each runs as its own case.
    Benchmark* DenseRange(int64_t first, int64_t last) {
        for (int64_t a = first; a <= last; ++a) {
            Args.push_back(a);
        }
        return this;
    }
    Benchmark* ArgName(const char* name) {
        ArgLabel = name;
        return this;
    }
    Benchmark* Unit(TimeUnit) { return this; }
    // Accepted and ignored: the time is always the steady clock's real time, and every name gets
    // "/real_time".
    Benchmark* UseRealTime() { return this; }
    Benchmark* Iterations(int64_t n) {
        FixedIterations = n;
        return this;
    }
};

// A function-local static is built on its first call, so BENCHMARK variables that register during
// static initialization in any translation unit find the list ready.
inline std::vector<std::unique_ptr<Benchmark>>& Registered() {
    static std::vector<std::unique_ptr<Benchmark>> all;
    return all;
}

// Returns the stored entry so that chained calls such as ->Arg or ->Iterations set its fields.
inline Benchmark* Register(const char* name, void (*function)(State&)) {
    Registered().push_back(std::make_unique<Benchmark>(Benchmark{name, function, {}, {}, 0}));
    return Registered().back().get();
}

/// Seconds that `iterations` of the case's loop take.
inline double Time(void (*function)(State&), int64_t iterations, const std::vector<int64_t>& args,
                   std::map<std::string, double>& counters) {
    State state(iterations, args);
    function(state);
    // Each call replaces the caller's counters, so Main prints those of the last, longest run.
    counters = state.counters;
    return state.Seconds();
}

inline int Main(int argc, char** argv) {
    // "." matches any nonempty name, so without a filter every case runs.
    std::regex filter(".");
    int repetitions = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0) {
            filter = std::regex(argv[i] + 19);
        } else if (std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0) {
            // A count of zero, a negative count or an unparsable count becomes one repetition.
            repetitions = std::max(1, std::atoi(argv[i] + 24));
        }
    }
    std::printf("%-44s %12s %11s  counters\n", "Benchmark", "Time", "Iterations");
    for (const auto& b : Registered()) {
        // A single -1 marks "no argument": the case runs once, its name gets no argument part, and
        // only non-negative arguments are added to ranges.
        const std::vector<int64_t> args = b->Args.empty() ? std::vector<int64_t>{-1} : b->Args;
        for (int64_t arg : args) {
            std::string name = b->Name;
            std::vector<int64_t> ranges;
            if (arg >= 0) {
                // With ArgName("n") and argument 4 the name becomes "Case/n:4/real_time".
                name += "/" + (b->ArgLabel.empty() ? "" : b->ArgLabel + ":") + std::to_string(arg);
                ranges.push_back(arg);
            }
            if (b->FixedIterations > 0) {
                name += "/iterations:" + std::to_string(b->FixedIterations);
            }
            name += "/real_time";
            // regex_search matches anywhere in the name, so a filter of "n:4" selects just that
            // argument's runs.
            if (!std::regex_search(name, filter)) {
                continue;
            }
            for (int r = 0; r < repetitions; ++r) {
                std::map<std::string, double> counters;
                int64_t iterations = b->FixedIterations > 0 ? b->FixedIterations : 1;
                double seconds = Time(b->Function, iterations, ranges, counters);
                // Grow the count until a run takes half a second, as the library does.
                while (b->FixedIterations == 0 && seconds < 0.5 && iterations < 1000000000) {
                    // Aims for 1.4 times the half second, scaled from the last run, and the max
                    // with 1e-9 keeps a zero time from dividing by zero. Trace: 1 iteration in 1
                    // ms wants 700, but the tenfold cap gives 10, then 100, then 700, whose 0.7 s
                    // ends the loop.
                    const double wanted = 0.5 * 1.4 * iterations / std::max(seconds, 1e-9);
                    // Each step adds at least one iteration and at most multiplies the count by
                    // ten.
                    iterations = std::min<int64_t>(
                        std::max<int64_t>(iterations + 1, static_cast<int64_t>(wanted)),
                        iterations * 10);
                    seconds = Time(b->Function, iterations, ranges, counters);
                }
                // Prints the time per iteration: total seconds times 1000, divided by the count.
                std::printf("%-44s %9.3f ms %11lld ", name.c_str(), seconds * 1e3 / iterations,
                            static_cast<long long>(iterations));
                for (const auto& [key, value] : counters) {
                    std::printf(" %s=%g", key.c_str(), value);
                }
                std::printf("\n");
                // Flushed after each line so results appear as they come, even when the output is
                // piped.
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

}  // namespace internal
}  // namespace benchmark

#define BENCHMARK_CONCAT_(a, b) a##b
#define BENCHMARK_NAME_(line) BENCHMARK_CONCAT_(benchmark_registered_, line)
// The two-level macros let __LINE__ expand before ## pastes it, so each registration gets a
// distinct variable name. The stringized function name becomes the case name.
#define BENCHMARK(function)                                                               \
    [[maybe_unused]] static ::benchmark::internal::Benchmark* BENCHMARK_NAME_(__LINE__) = \
        ::benchmark::internal::Register(#function, function)
#define BENCHMARK_MAIN()                                \
    int main(int argc, char** argv) {                   \
        return ::benchmark::internal::Main(argc, argv); \
    }
