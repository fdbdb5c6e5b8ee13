// The peers the archive tests run (7-Zip, started through QProcess) leave
// the thread that started them as it was: what that thread hands to another
// one under a mutex afterwards is handed over in order. Its point is the
// ThreadSanitizer build (scripts/tsan.sh), where a process start that the
// runtime mishandled made every later hand-over from the main thread look
// like a race (see scripts/tsan-clone-as-fork.c); this test fails there as
// soon as that comes back.
#include "ArchiveTestTools.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ArchiveTestTools;

TEST(ArchiveTestToolsTest, AValueHandedOverUnderAMutexAfterAPeerRunArrivesInOrder)
{
    // Any run of the peer; "i" lists its formats and codecs.
    ASSERT_EQ(runSevenZip({QStringLiteral("i")}).exitCode, 0);

    std::mutex mutex;
    std::condition_variable changed;
    bool handedOver = false;
    int value = 0;
    int received = 0;
    std::thread receiver([&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return handedOver; });
        received = value;
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        value = 42;
        handedOver = true;
    }
    changed.notify_all();
    receiver.join();
    EXPECT_EQ(received, 42);
}
