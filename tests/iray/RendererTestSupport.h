// Helpers of the renderer tests: a sink that records log lines, a handle on
// the renderer SDK stand-in's library for its control component, and a
// fixture with a started renderer.
#pragma once

#include "iray/runtime/IRayContext.h"
#include "iray/runtime/IRayMgr.h"
#include "iray/runtime/LogSink.h"
#include "platform/DynamicLibrary.h"
#include "platform/rsdk/Control.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <sys/types.h>
#include <string>
#include <vector>

namespace RendererTest {

/// Whether the door's fault shim was built (and `startStruckRun` can
/// preload it).
bool hasFaultShim();
/// Starts the running test again in a process of its own (its output
/// thrown away), the door's fault shim preloaded and the variables given
/// ("NAME=value") set, in the environment of this one less its GTEST_,
/// KESTRUNE_ and preload settings: the child finds its variables and runs
/// what is struck. Its process id; -1 when it could not start.
pid_t startStruckRun(const std::vector<std::string>& variables);
/// Waits for the run's end: whether it ended with code 0.
bool struckRunPassed(pid_t child);

/// Folders of the three builds of the stand-in library.
std::string sdkDirectory();
std::string sdkWithoutEntryDirectory();
std::string sdkOtherVersionDirectory();

struct LogLine
{
    std::string text;
    std::string category; // "" for none
    bool hasCategory = false;
    int level = 0;
};

/// Records every message it receives.
class RecordingSink final : public Ptv::IRay::LogSink
{
public:
    void message(const char* text, const char* category, int level) override;
    std::vector<LogLine> lines() const;
    std::vector<std::string> texts() const;
    /// Whether a line of that text (and level, when not negative) came.
    bool contains(const std::string& text, int level = -1) const;
    /// Whether a line starting with the text came.
    bool containsPrefix(const std::string& prefix) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogLine> m_lines;
};

/// Keeps a stand-in library loaded for the life of the object and gives its
/// control component.
class SdkLibrary
{
public:
    explicit SdkLibrary(const std::string& directory);
    ~SdkLibrary();
    rsdk::IControl* control() const { return m_control; }

private:
    Ptv::Platform::DynamicLibrary m_library;
    rsdk::IControl* m_control = nullptr;
};

/// A renderer manager over the stand-in, initialised with a recording sink
/// and started; the test ends by stopping and releasing it and by checking
/// that no handle of the stand-in is left.
class RendererFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Ptv::IRay::IRayContext& context() const;
    rsdk::IControl* control() const { return m_library->control(); }

    std::unique_ptr<SdkLibrary> m_library;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    std::unique_ptr<Ptv::IRay::IRayMgr> m_manager;
};

} // namespace RendererTest
