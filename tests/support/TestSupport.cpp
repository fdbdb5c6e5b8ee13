/*
 * Gives tests their shared helpers for files, test names, waiting, child processes, permissions,
 * byte order and the split of long tests. Two pieces of state outlast a call: leakCheckOff, which
 * exitChild sets and the leak sanitizer's hook at the end reads, and the thread's effective
 * capabilities, which PermissionsHonoured lowers and raises again. runHonouringPermissions makes
 * that object in a forked child, so the parent's capabilities stay as they were.
 */
#include "support/TestSupport.h"

#include "core/Sanitizers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtEndian>

namespace TestSupport {

QString corpusDir()
{
    return QStringLiteral(KESTRUNE_TEST_CORPUS_DIR);
}

QStringList corpusFiles()
{
    return QDir(corpusDir()).entryList({QStringLiteral("*.mvx")}, QDir::Files);
}

std::string corpusCaseName(const std::string& file)
{
    std::string name = file.substr(0, file.find('.'));
    for (char& c : name) {
        if (c == '-')
            c = '_';
    }
    return "F" + name;
}

std::string tableCaseName(const std::string& text)
{
    std::string name = text;
    for (char& c : name) {
        // The cast matters: isalnum is undefined for a negative char, which bytes beyond ASCII can
        // be.
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

bool waitUntil(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0.
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns at once when nothing is pending; the sleep keeps the loop from
        // spinning.
        QThread::msleep(2);
    }
    return true;
}

namespace {
std::atomic<bool> leakCheckOff{false};
} // namespace

void exitChild(int code)
{
    // Must precede std::exit, which does not return and during which the leak check asks.
    leakCheckOff = true;
    std::exit(code);
}

namespace {

/// Sets or clears the leave to read and write whatever permissions refuse
/// in the calling thread's effective capabilities.
bool setPermissionOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads the capabilities over two 32-bit words: number 1 is bit 1 of data[0],
    // number 33 would be bit 1 of data[1].
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // The permitted set is left alone; it is what lets the same thread raise the effective bits
    // again later.
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        if (on)
            data[capability / 32].effective |= 1u << (capability % 32);
        else
            data[capability / 32].effective &= ~(1u << (capability % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

PermissionsHonoured::PermissionsHonoured()
{
    if (::geteuid() == 0) {
        m_honoured = setPermissionOverride(false);
        m_dropped = m_honoured;
    }
}

PermissionsHonoured::~PermissionsHonoured()
{
    if (m_dropped)
        setPermissionOverride(true);
}

bool runHonouringPermissions(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const PermissionsHonoured honoured;
        if (!honoured.isHonoured())
            ::_exit(2);
        // The child leaves by _exit, so exit handlers and unflushed stdio buffers copied from the
        // parent do not run or print twice.
        work();
        ::_exit(0);
    }
    int status = -1;
    // A failed fork gives -1 and stops at the first test, before waitpid could wait for any child.
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}


namespace {

template <typename T>
QByteArray littleEndian(T value)
{
    QByteArray bytes(int(sizeof(T)), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

template <typename T>
QByteArray bigEndian(T value)
{
    QByteArray bytes(int(sizeof(T)), '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

} // namespace

QByteArray le16(std::uint16_t value)
{
    return littleEndian(value);
}

QByteArray le32(std::uint32_t value)
{
    return littleEndian(value);
}

QByteArray be16(std::uint16_t value)
{
    return bigEndian(value);
}

QByteArray be32(std::uint32_t value)
{
    return bigEndian(value);
}

std::pair<std::size_t, std::size_t> testPart()
{
    const char* text = std::getenv("KESTRUNE_TEST_PART");
    if (!text || !*text)
        return {0, 1};
    const std::string part = text;
    const std::size_t slash = part.find('/');
    const std::size_t parts = slash == std::string::npos ? 1 : std::max<std::size_t>(1, std::stoul(part.substr(slash + 1)));
    const std::size_t index = std::stoul(part.substr(0, slash));
    // The index is clamped to 1..parts, then counted from 0: "2/3" gives {1, 3}, "5/3" gives {2,
    // 3}, and "2" without a slash gives {0, 1}.
    return {std::min(parts, std::max<std::size_t>(1, index)) - 1, parts};
}

bool inTestPart(std::size_t index)
{
    const auto [part, parts] = testPart();
    // With {1, 3} the cases 1, 4, 7 and so on run; the parts together cover each index once.
    return index % parts == part;
}

} // namespace TestSupport

#if defined(KESTRUNE_ADDRESS_SANITIZER)
// Asked by the leak check before it runs at exit.
extern "C" int __lsan_is_turned_off()
{
    return TestSupport::leakCheckOff.load() ? 1 : 0;
}
#endif
