/*
 * Times code under test and generates the input files it runs on, for benchmark programs that show
 * how cost grows with size. A case function takes a size and returns seconds; the helpers run it
 * several times, keep the least time, and compare size N with 10N. Regions timed through
 * TimedRegion also add to counters shared by the process, which a single `--once` run resets
 * before its case and prints after it. The rest builds repeatable noise and images, runs other
 * programs with an optional memory reading, and reads this process's own memory figures from
 * Linux. Setup failures mostly end the process, so that no figure is printed for work that was not
 * done.
 */
#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Ptv::Bench {

// Does not return: the process ends with status 1.
void failAt(const char* what, int n)
{
    std::fprintf(stderr, "%s failed for N = %d\n", what, n);
    std::exit(1);
}

// Uses the steady clock, so a change of the system time during a run cannot distort the result.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace {
// Open timed regions: only the outermost toggles the count, so a region
// timed inside another (one step of an edit) leaves the whole counted.
int g_openRegions = 0;
// Seconds of the outermost counted regions of this run, which `--once`
// reports.
double g_countedSeconds = 0;
// Page faults of those regions (first touches of memory the process got).
long g_countedFaults = 0;
// Fault count of the process when the outermost region opened; seconds() subtracts it when that
// region closes.
long g_faultsAtStart = 0;

// Counts for the whole process since it started, so only a difference of two calls says something
// about a region. A failed query counts as 0.
long minorFaults()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : 0;
}
} // namespace

// An uncounted region only measures time: it leaves the nesting depth, the Callgrind toggle and
// the totals alone. The depth is a plain int, so counted regions belong on one thread.
TimedRegion::TimedRegion(bool counted)
    : m_open(counted)
{
    if (counted && g_openRegions++ == 0) {
        g_faultsAtStart = minorFaults();
        CALLGRIND_TOGGLE_COLLECT;
    }
    // The clock is read last, so that the fault query and the toggle above stay out of the
    // measured time.
    m_start = std::chrono::steady_clock::now();
}

// Closes a counted region that nobody asked for its seconds; otherwise the depth would stay above
// zero and later regions would no longer count as outermost.
TimedRegion::~TimedRegion()
{
    if (m_open)
        seconds();
}

// The first call closes a counted region; later calls still return the time since the start but
// add nothing to the totals. With an inner region of 4 ms inside an outer one of 10 ms, the totals
// grow by 10 ms, not 14, because only the close that brings the depth to 0 adds.
double TimedRegion::seconds()
{
    const double result = secondsSince(m_start);
    if (m_open) {
        m_open = false;
        if (--g_openRegions == 0) {
            CALLGRIND_TOGGLE_COLLECT;
            g_countedSeconds += result;
            g_countedFaults += minorFaults() - g_faultsAtStart;
        }
    }
    return result;
}

// The first `--once=` argument decides: its case runs and the result is true, or the usage is
// printed and the process exits with status 2. Without such an argument nothing runs and the
// result is false, so the caller goes on with its normal run.
bool runOnceIfAsked(int argc, char** argv, const std::vector<std::pair<std::string, std::function<void(int)>>>& cases)
{
    const char* const prefix = "--once=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix, std::strlen(prefix)) != 0)
            continue;
        const std::string value = argv[i] + std::strlen(prefix);
        // The last colon splits the value, so a case name may itself hold colons: `define:2000`
        // gives the name `define` and size 2000. With no colon, or with text that is no number,
        // the size is 0 and the usage follows.
        const std::size_t colon = value.rfind(':');
        const std::string name = value.substr(0, colon);
        const int size = colon == std::string::npos ? 0 : std::atoi(value.c_str() + colon + 1);
        for (const auto& [caseName, run] : cases) {
            if (caseName == name && size > 0) {
                // Clears what was counted before this case. Only counted TimedRegions fill these
                // totals, so a case that times itself in another way reports 0 here.
                g_countedSeconds = 0;
                g_countedFaults = 0;
                run(size);
                // The wall time and the page faults of what was counted, for
                // the scripts that read the run's error output.
                std::fprintf(stderr, "timed seconds: %.9f\ntimed page faults: %ld\n", g_countedSeconds,
                             g_countedFaults);
                return true;
            }
        }
        std::fprintf(stderr, "usage: %s --once=CASE:N (N > 0); cases:", argv[0]);
        for (const auto& entry : cases)
            std::fprintf(stderr, " %s", entry.first.c_str());
        std::fprintf(stderr, "\n");
        std::exit(2);
    }
    return false;
}

double secondsOf(const std::function<void()>& function)
{
    const auto start = std::chrono::steady_clock::now();
    function();
    return secondsSince(start);
}

// Keeps the smallest result, since other load on the machine can only lengthen a run. The callable
// reports its own seconds and can leave its setup out of them. With runs at 0 the result is the
// largest double.
double leastOf(int runs, const std::function<double()>& run)
{
    double result = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i)
        result = std::min(result, run());
    return result;
}

// Unlike leastOf with a self-timing callable, this times the whole call, setup included.
double bestOf(int runs, const std::function<void()>& function)
{
    return leastOf(runs, [&function] { return secondsOf(function); });
}

// Hands over the seconds the case measured itself, so a benchmark has to be registered with
// UseManualTime for its setup to stay out of the reported time. Three iterations at size 2000
// count as 6000 items.
void runTimedItems(benchmark::State& state, const std::function<double(int)>& run)
{
    for (auto _ : state)
        state.SetIterationTime(run(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

namespace {

// The preparation, if there is one, runs before the clock starts. When the step fails, the
// benchmark is marked as skipped with the step's message and `seconds` keeps its old value.
bool timePairedStep(benchmark::State& state, const PairedStep& step, double& seconds)
{
    if (step.prepare)
        step.prepare();
    const auto start = std::chrono::steady_clock::now();
    if (!step.run()) {
        state.SkipWithError(step.failure);
        return false;
    }
    seconds = secondsSince(start);
    return true;
}

} // namespace

// Runs both steps back to back in each iteration, so that a slow spell of the machine tends to
// touch both halves of a pair. Only our time goes to the benchmark library; the reference time is
// found in `pairs` alone. New pairs are appended to what the vector holds, and a pair with a
// failed half is not added.
bool runPaired(benchmark::State& state, const PairedStep& ours, const PairedStep& reference,
               std::vector<PairedTimes>& pairs)
{
    for (auto _ : state) {
        PairedTimes pair;
        if (!timePairedStep(state, ours, pair.ours))
            return false;
        state.SetIterationTime(pair.ours);
        if (!timePairedStep(state, reference, pair.reference))
            return false;
        pairs.push_back(pair);
    }
    return true;
}

// Takes the ratio within each pair before sorting, so times of different iterations are not mixed.
// For an even count it is the upper of the two middle values: four ratios give index 2. There must
// be at least one pair.
double medianRatio(const std::vector<PairedTimes>& pairs)
{
    std::vector<double> ratios;
    ratios.reserve(pairs.size());
    for (const PairedTimes& pair : pairs)
        ratios.push_back(pair.ours / pair.reference);
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

// The member pointer picks which half is compared, ours or the reference. No pairs give the
// largest double.
double best(const std::vector<PairedTimes>& pairs, double PairedTimes::*member)
{
    double result = std::numeric_limits<double>::max();
    for (const PairedTimes& pair : pairs)
        result = std::min(result, pair.*member);
    return result;
}

// Streams token by token without building a tree. Comments, processing instructions and DTDs fall
// to the default case and are dropped, elements are written by their local name, and CDATA comes
// out as escaped text. Any open, parse or write error aborts the process.
void bareXmlCopy(const QString& from, const QString& to)
{
    QFile input(from);
    QFile output(to);
    if (!input.open(QIODevice::ReadOnly) || !output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    QXmlStreamReader reader(&input);
    QXmlStreamWriter writer(&output);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            writer.writeStartDocument();
            break;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(reader.name().toString());
            writer.writeAttributes(reader.attributes());
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            writer.writeCharacters(reader.text().toString());
            break;
        case QXmlStreamReader::EndDocument:
            writer.writeEndDocument();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || writer.hasError())
        std::abort();
}

// The same size and seed give the same bytes, so generated inputs repeat from run to run.
QByteArray noise(qsizetype size, std::uint64_t seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The added 1 keeps seed 0 from giving a zero state, which the shifts and xors below could
    // never leave.
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (qsizetype i = 0; i < size; ++i) {
        // xorshift64*
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // Takes the top byte of the product, the best mixed bits of this generator.
        bytes[i] = static_cast<char>((state * 0x2545F4914F6CDD1Dull) >> 56);
    }
    return bytes;
}

// An uncompressed 24-bit TGA: an 18-byte header, then three bytes per pixel, blue first. Smooth
// gradients carry a little noise in two channels, so the data is neither trivial to compress nor
// random.
QByteArray tgaImage(int width, int height, std::uint64_t seed)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2;
    // Sizes are stored low byte first in 16 bits, so neither side may exceed 65535. A width of 300
    // becomes 44 and 1, as 1 * 256 + 44 = 300.
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 24;
    const QByteArray grain = noise(static_cast<qsizetype>(width) * height, seed);
    bytes.reserve(18 + 3 * static_cast<qsizetype>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Keeps three bits, a noise of 0 to 7. At x = 40, y = 8 with g = 5 the pixel is 15, 7,
            // 6; the third channel, (40 + 8) / 8, has no noise.
            const int g = static_cast<unsigned char>(grain[y * width + x]) & 7;
            bytes += static_cast<char>((x / 4 + g) & 0xFF);
            bytes += static_cast<char>((y / 4 + g) & 0xFF);
            bytes += static_cast<char>(((x + y) / 8) & 0xFF);
        }
    }
    return bytes;
}

namespace {

/// CRC-32 (the polynomial of PNG and zlib) of the bytes.
std::uint32_t pngCrc(const QByteArray& bytes)
{
    // Built once, on the first call: the remainder of every byte value, so that the loop below
    // advances a whole byte per step instead of one bit.
    static const std::vector<std::uint32_t> table = [] {
        std::vector<std::uint32_t> entries(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG stores its integers: 300 becomes 0, 0, 1, 44.
QByteArray bigEndian32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// The length counts the data alone, while the checksum covers the type and the data. An empty
// chunk such as IEND is therefore 12 bytes: length, type and checksum. `type` must have four
// characters.
QByteArray pngChunk(const char* type, const QByteArray& data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian32(static_cast<std::uint32_t>(data.size())) + typed + bigEndian32(pngCrc(typed));
}

} // namespace

QByteArray pngImage(int width, int height)
{
    // Each row starts with one filter byte, so 100 pixels take 301 bytes. Without it a decoder
    // would read the first colour byte as a filter type.
    const qsizetype rowBytes = 1 + 3 * static_cast<qsizetype>(width);
    QByteArray rows(rowBytes * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y) {
        char* row = rows.data() + y * rowBytes;
        row[0] = 0; // no filter
        for (int x = 0; x < width; ++x) {
            row[1 + 3 * x] = static_cast<char>((x / 32) & 0xFF);
            row[2 + 3 * x] = static_cast<char>((y / 32) & 0xFF);
            row[3 + 3 * x] = static_cast<char>(((x + y) / 64) & 0xFF);
        }
    }
    // qCompress writes a zlib stream behind a 4-byte length: the stream is
    // what PNG's image data holds.
    const QByteArray compressed = qCompress(rows, 6).mid(4);
    QByteArray header = bigEndian32(static_cast<std::uint32_t>(width)) + bigEndian32(static_cast<std::uint32_t>(height));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, deflate, no filter, no interlace
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
           + pngChunk("IEND", QByteArray());
}

// Creates the missing parent folders and replaces an existing file. An open failure or a short
// write ends the process, so a caller that gets the size back can go on.
qint64 writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return bytes.size();
}

// The first name found on the search path wins, in the order listed; an empty string means that
// none is installed.
QString sevenZipProgram()
{
    for (const char* name : {"7zz", "7z", "7za"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Waits without a time limit. The program's standard output is discarded and its error output goes
// to ours. A program that cannot start, crashes or exits with another status than 0 gives false.
bool runProgram(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Forks by hand because wait4 returns the resource usage of exactly this child, where a query over
// all children would give the largest of them. execve does not search PATH, so `program` has to be
// a path. The peak is set to 0 first and stays so if the fork or the wait fails.
bool runProgramMeasured(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                        qint64* peakResidentBytes)
{
    if (peakResidentBytes)
        *peakResidentBytes = 0;
    // Everything the child needs is made before the fork.
    std::vector<QByteArray> texts;
    texts.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    const qsizetype argumentCount = static_cast<qsizetype>(texts.size());
    for (const QString& variable : environment.toStringList())
        texts.push_back(variable.toLocal8Bit());
    std::vector<char*> argv;
    std::vector<char*> envp;
    // The first argumentCount texts, program included, become argv and the rest the environment: a
    // program with two arguments fills argv from indices 0 to 2. Both arrays only point into
    // `texts`, which must stay unchanged until the exec.
    for (qsizetype i = 0; i < static_cast<qsizetype>(texts.size()); ++i)
        (i < argumentCount ? argv : envp).push_back(texts[static_cast<std::size_t>(i)].data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const int devNull = ::open("/dev/null", O_WRONLY);

    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (devNull >= 0)
            ::dup2(devNull, STDOUT_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (devNull >= 0)
        ::close(devNull);
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    // A signal may interrupt the wait while the child still runs, so that one error is retried.
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return false;
    }
    if (peakResidentBytes)
        *peakResidentBytes = static_cast<qint64>(usage.ru_maxrss) * 1024; // kilobytes on Linux
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Method, dictionary and thread count are fixed, so that runs compare like with like. Turning
// solid mode off gives each file a folder of its own.
bool runSevenZip(const QString& program, const QString& archive, const QStringList& inputs, SevenZipLayout layout,
                 qint64* peakResidentBytes)
{
    QStringList arguments{QStringLiteral("a"), QStringLiteral("-mx5"),
                          QStringLiteral("-m0=LZMA:d=16m:lc=3:lp=0:pb=2:fb=32"), QStringLiteral("-mmt=2")};
    if (layout == SevenZipLayout::FolderPerFile)
        arguments.append(QStringLiteral("-ms=off"));
    return runProgramMeasured(program, arguments + QStringList{archive} + inputs,
                              QProcessEnvironment::systemEnvironment(), peakResidentBytes);
}

// The last matching argument wins, and the fallback stands when there is none. The option stays in
// argv.
QString keptDataFolder(int argc, char** argv, const QString& fallback)
{
    const QLatin1String option("--keep-data=");
    QString folder = fallback;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(option))
            folder = argument.mid(option.size());
    }
    return folder;
}

// Initialize removes the flags it knows from this argument list; others are left without
// complaint, so a program can have options of its own.
void runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// `field` has to include the colon: with `VmHWM:` a line holding `1234 kB` after it gives 1234. An
// unreadable file or a missing field gives -1.
long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Writing 5 here makes Linux set the peak resident size back to the current one, so a later peak
// covers only what follows. Unbuffered, the write reaches the kernel at once and its result shows
// a refusal.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && clear.write("5") == 1;
}

// At ten times the size, linear work gives a ratio near 10 and quadratic work one near 100: 2 ms
// and 22 ms print 11.0. The limit is only printed; nothing here fails when it is passed.
void printScaling(const ScalingLine& line, int n, const std::function<double(int)>& run)
{
    const double small = leastOf(5, [&run, n] { return run(n); });
    const double large = leastOf(line.largeRuns, [&run, n] { return run(10 * n); });
    if (line.labelled) {
        std::printf("%-*s N=%d: %8.2f ms   N=%d: %8.2f ms   ratio %.1f (limit %d)\n", line.nameWidth, line.name, n,
                    small * 1000, 10 * n, large * 1000, large / small, line.limit);
    } else {
        std::printf("%-*s N=%-6d %10.3f ms   N=%-6d %10.3f ms   ratio %.1f (limit %d)\n", line.nameWidth, line.name,
                    n, small * 1000, 10 * n, large * 1000, large / small, line.limit);
    }
}

// Looks through all arguments before anything runs, so the option works at any position.
bool runBenchmarksUnlessSummaryOnly(int argc, char** argv)
{
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--summary-only") == 0)
            return false;
        arguments.push_back(argv[i]);
    }
    runBenchmarks(static_cast<int>(arguments.size()), arguments.data());
    return true;
}

// A `--once` request is served first and replaces the table.
void runLinearCases(int argc, char** argv, const std::vector<LinearCase>& cases)
{
    std::vector<std::pair<std::string, std::function<void(int)>>> once;
    // The returned seconds are dropped, since a single run reports what its TimedRegions counted.
    for (const LinearCase& entry : cases)
        once.emplace_back(entry.name, [run = entry.run](int n) { run(n); });
    if (runOnceIfAsked(argc, argv, once))
        return;
    std::printf("%-26s %8s %12s %12s %8s\n", "case", "N", "N (ms)", "10N (ms)", "ratio");
    for (const LinearCase& entry : cases) {
        const double small = leastOf(3, [&entry] { return entry.run(entry.n); });
        const double large = leastOf(3, [&entry] { return entry.run(10 * entry.n); });
        // A small time of 0 prints the ratio 0 instead of dividing by it.
        std::printf("%-26s %8d %12.2f %12.2f %8.2f\n", entry.name.c_str(), entry.n, small * 1000, large * 1000,
                    small > 0 ? large / small : 0.0);
    }
}

} // namespace Ptv::Bench
