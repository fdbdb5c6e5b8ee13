#pragma once

// Helpers shared by the benchmarks: timing, generated input files, outside
// programs to compare with, and the Google Benchmark start-up.

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {
class State;
}

namespace Ptv::Bench {

/// Seconds from start until now.
double secondsSince(std::chrono::steady_clock::time_point start);

/// Ends the benchmark: "<what> failed for N = <n>" on the error output,
/// exit code 1.
[[noreturn]] void failAt(const char* what, int n);

/// A timed region of a benchmark: the clock starts when it is made and
/// `seconds` reads it. Under callgrind (run with `--collect-atstart=no`) the
/// instructions are counted from the start of the outermost region to its
/// `seconds`, so bench/instruction-ratios.sh counts exactly what is timed. A
/// region made with `counted` false is timed only (one run timing several
/// steps counts the step asked for).
class TimedRegion
{
public:
    explicit TimedRegion(bool counted = true);
    ~TimedRegion();
    TimedRegion(const TimedRegion&) = delete;
    TimedRegion& operator=(const TimedRegion&) = delete;

    /// Seconds since the region started; ends the region's count.
    double seconds();

private:
    std::chrono::steady_clock::time_point m_start;
    bool m_open;
};

/// With `--once=CASE:N` on the command line, runs the named case once at
/// size N, prints "timed seconds: S" and "timed page faults: F" (the wall
/// time and the minor page faults of its counted regions) on the error
/// output and answers true (the caller then ends); otherwise answers false.
/// An unknown case or a bad size lists the cases and ends the process.
bool runOnceIfAsked(int argc, char** argv, const std::vector<std::pair<std::string, std::function<void(int)>>>& cases);

/// Seconds one call of the function takes.
double secondsOf(const std::function<void()>& function);

/// The fewest seconds one of the given number of calls of the function takes.
double bestOf(int runs, const std::function<void()>& function);

/// The least of the seconds that the given number of calls of a run that
/// times itself answer.
double leastOf(int runs, const std::function<double()>& run);

/// The Google Benchmark loop of a run that times itself: each iteration
/// takes the seconds run(N) answers, N the benchmark's argument, and counts
/// N items processed.
void runTimedItems(benchmark::State& state, const std::function<double(int)>& run);

/// Seconds of the program's own code and of the reference it is measured
/// against, taken one after the other on the same input.
struct PairedTimes
{
    double ours = 0;
    double reference = 0;
};

/// One side of a paired run: `prepare` (optional) runs untimed first, then
/// `run` is timed; a false answer ends the benchmark with `failure`.
struct PairedStep
{
    const char* failure;
    std::function<bool()> run;
    std::function<void()> prepare = {};
};

/// The benchmark loop of a paired measure: each iteration times ours, then
/// the reference, on the same input; the iteration time is ours and each
/// pair joins `pairs`. False when a step failed (the benchmark is skipped).
bool runPaired(benchmark::State& state, const PairedStep& ours, const PairedStep& reference,
               std::vector<PairedTimes>& pairs);

/// Median over the pairs of ours / reference; the pairs must not be empty.
double medianRatio(const std::vector<PairedTimes>& pairs);

/// The least value of one member over the pairs.
double best(const std::vector<PairedTimes>& pairs, double PairedTimes::*member);

/// Copies an XML file token by token (document, elements with their
/// attributes, characters) with Qt's stream reader and writer: the bare pass
/// the package reader and writer are measured against. Ends the process when
/// that fails.
void bareXmlCopy(const QString& from, const QString& to);

/// Bytes that do not compress, the same for the same seed.
QByteArray noise(qsizetype size, std::uint64_t seed);

/// An uncompressed 8-bit RGB TGA of a noisy gradient: compresses, but not as
/// well as text.
QByteArray tgaImage(int width, int height, std::uint64_t seed);

/// An 8-bit RGB PNG of a smooth gradient: small on disk, full size once
/// decoded.
QByteArray pngImage(int width, int height);

/// Writes the bytes to the file, making its folder; ends the process when
/// that fails. Answers the number of bytes written.
qint64 writeFile(const QString& path, const QByteArray& bytes);

/// The 7-Zip command on this machine (7zz, 7z or 7za), empty when none.
QString sevenZipProgram();

/// Runs the program to its end with its output discarded and its errors
/// forwarded; true when it exited normally with code 0.
bool runProgram(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

/// The same, also telling the peak resident memory of the program in bytes
/// (0 when unknown).
bool runProgramMeasured(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                        qint64* peakResidentBytes);

/// How 7-Zip lays out the files: its default, one solid block for all of
/// them, or one folder per file (`-ms=off`), the layout of the program's own
/// 7z writer.
enum class SevenZipLayout { Solid, FolderPerFile };

/// `7z a -mx5 -m0=LZMA:d=16m:lc=3:lp=0:pb=2:fb=32 -mmt=2 ARCHIVE INPUTS...`
/// with the given 7-Zip program: the coder and settings of the program's
/// own 7z writer (LZMA, level 5, 16 MiB dictionary, 2 threads); with
/// `-ms=off` for one folder per file. Tells 7-Zip's peak resident memory
/// when asked (0 when unknown).
bool runSevenZip(const QString& program, const QString& archive, const QStringList& inputs,
                 SevenZipLayout layout = SevenZipLayout::Solid, qint64* peakResidentBytes = nullptr);

/// The folder of a `--keep-data=FOLDER` argument, or the fallback.
QString keptDataFolder(int argc, char** argv, const QString& fallback);

/// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when it
/// cannot be read.
long statusKiB(const char* field);

/// Starts a fresh peak resident size (VmHWM) at the current resident size;
/// false when the kernel refused.
bool resetPeak();

/// The line `printScaling` prints: the name in a column of `nameWidth`,
/// then the sizes and times in columns, or each size followed by a colon
/// when `labelled`. The larger size is timed `largeRuns` times.
struct ScalingLine
{
    const char* name;
    int nameWidth = 18;
    bool labelled = false;
    int largeRuns = 5;
    /// The ratio the case must stay within.
    int limit = 12;
};

/// Prints the least seconds of `run` (which times itself) at n, of five
/// runs, and at 10n, with their ratio against the line's limit.
void printScaling(const ScalingLine& line, int n, const std::function<double(int)>& run);

/// Runs the benchmarks that the command line selects.
void runBenchmarks(int argc, char** argv);

/// Runs the benchmarks that the command line selects unless it holds
/// `--summary-only`; answers whether they ran.
bool runBenchmarksUnlessSummaryOnly(int argc, char** argv);

/// A case of a benchmark of hostile shapes: its name, the N its summary
/// starts at, and the run at a size, which times itself.
struct LinearCase
{
    std::string name;
    int n;
    std::function<double(int)> run;
};

/// With `--once=CASE:N` on the command line, runs that case once at N (as
/// `runOnceIfAsked`); otherwise prints, for each case, the least seconds of
/// three runs at N and at 10N and their ratio.
void runLinearCases(int argc, char** argv, const std::vector<LinearCase>& cases);

} // namespace Ptv::Bench
