#include "benchrun.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Shows the runs as the chosen format does and notes whether any of them ended with an error.
class failurewatch : public benchmark::BenchmarkReporter {
public:
    explicit failurewatch(std::unique_ptr<benchmark::BenchmarkReporter> shown) : m_shown(std::move(shown)) {}

    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            m_failed = m_failed || run.error_occurred;
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }

    bool failed() const { return m_failed; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_shown;
    bool m_failed = false;
};

// The library keeps its format flag to itself, and a reporter given to it replaces the one the
// flag would choose: JSON when asked for, else the console's plain text.
std::unique_ptr<benchmark::BenchmarkReporter> chosen_reporter(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--benchmark_format=json")
            return std::make_unique<benchmark::JSONReporter>();
    return std::make_unique<benchmark::ConsoleReporter>(benchmark::ConsoleReporter::OO_None);
}

} // namespace

int run_benchmarks(int argc, char** argv) {
    failurewatch reporter(chosen_reporter(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::size_t run = benchmark::RunSpecifiedBenchmarks(&reporter);
    // A filter that matches nothing measures nothing: not a result to take for one.
    if (run == 0)
        std::fprintf(stderr, "Nothing was measured: no benchmark matches the filter \"%s\".\n",
                     benchmark::GetBenchmarkFilter().c_str());
    benchmark::Shutdown();
    return run == 0 || reporter.failed() ? 1 : 0;
}
