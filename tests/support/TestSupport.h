// Helpers shared by the tests of every folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace TestSupport {

// Folder of the small package files the table tests read.
QString corpusDir();

// Names of the package files in the corpus folder ("*.mvx").
QStringList corpusFiles();

// Test name of a corpus table row: "F" and the file name up to its first
// dot, with '-' turned into '_' ("a-b.mvx" gives "Fa_b").
std::string corpusCaseName(const std::string& file);

// Test name of a table row from its text: every character that is not a
// letter or a digit turned into '_' ("undo, then redo" gives
// "undo__then_redo").
std::string tableCaseName(const std::string& text);

// Reads a whole file as bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);

// Runs the event loop until the condition holds or the time is up; answers
// whether it holds. Every caller waits for something that must come (a
// delivery, a thread's end): the time only bounds a test that already
// fails, so it is long enough for a loaded machine under a sanitizer,
// where a file watch's delivery took more than 5 s.
bool waitUntil(const std::function<bool()>& condition, int milliseconds = 60000);

// Ends a forked child (a death test's) as `std::exit` does, running what a
// process runs at its end, but without the leak check at exit of a
// sanitizer build: the threads the parent had are gone in the child, and
// what they held would be counted as leaks.
[[noreturn]] void exitChild(int code);

// While it lives, permissions count for the calling thread as for any user:
// the super-user's thread gives up its leave to read and write whatever
// they refuse (taken back at the end). `isHonoured` tells whether that
// worked.
class PermissionsHonoured
{
public:
    PermissionsHonoured();
    ~PermissionsHonoured();
    PermissionsHonoured(const PermissionsHonoured&) = delete;
    PermissionsHonoured& operator=(const PermissionsHonoured&) = delete;
    bool isHonoured() const { return m_honoured; }

private:
    bool m_honoured = true;
    bool m_dropped = false;
};

// Runs `work` in a process of its own for which permissions count as for
// any user (the super-user gives up its leave to read and write whatever
// they refuse); true when it ended well (`work` returned, or exited 0).
bool runHonouringPermissions(const std::function<void()>& work);

// The share of a long test's cases this run takes, as {index, parts} from
// 0: KESTRUNE_TEST_PART "i/n" (ctest runs such a test as n tests, see
// kestrune_tests) takes every n-th case from the i-th on; without it,
// every case ({0, 1}).
std::pair<std::size_t, std::size_t> testPart();

// Whether the case of this index is in this run's share (testPart).
bool inTestPart(std::size_t index);

// The value as little-endian bytes.
QByteArray le16(std::uint16_t value);
QByteArray le32(std::uint32_t value);

// The value as big-endian bytes.
QByteArray be16(std::uint16_t value);
QByteArray be32(std::uint32_t value);

} // namespace TestSupport
