#include "RendererTestSupport.h"

#include "platform/rsdk/Neuray.h"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace RendererTest {

bool hasFaultShim()
{
#ifdef KESTRUNE_DOOR_FAULT_SHIM
    return true;
#else
    return false;
#endif
}

pid_t startStruckRun(const std::vector<std::string>& variables)
{
#ifndef KESTRUNE_DOOR_FAULT_SHIM
    static_cast<void>(variables);
    return -1;
#else
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("GTEST_", 0) != 0 && text.rfind("KESTRUNE_", 0) != 0 && text.rfind("LD_PRELOAD=", 0) != 0
            && text.rfind("ASAN_OPTIONS=", 0) != 0)
            environment.push_back(text);
    }
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string())
                          + "verify_asan_link_order=0");
    environment.push_back(std::string("LD_PRELOAD=") + KESTRUNE_DOOR_FAULT_SHIM);
    environment.insert(environment.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return -1;
    self[length] = '\0';
    char* argv[] = {self, filter.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    return child;
#endif
}

bool struckRunPassed(pid_t child)
{
    int status = -1;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string sdkDirectory()
{
    return KESTRUNE_RSDK_DIR;
}

std::string sdkWithoutEntryDirectory()
{
    return KESTRUNE_RSDK_WITHOUT_ENTRY_DIR;
}

std::string sdkOtherVersionDirectory()
{
    return KESTRUNE_RSDK_OTHER_VERSION_DIR;
}

void RecordingSink::message(const char* text, const char* category, int level)
{
    std::lock_guard lock(m_mutex);
    m_lines.push_back({text ? text : "", category ? category : "", category != nullptr, level});
}

std::vector<LogLine> RecordingSink::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> RecordingSink::texts() const
{
    std::vector<std::string> texts;
    for (const LogLine& line : lines())
        texts.push_back(line.text);
    return texts;
}

bool RecordingSink::contains(const std::string& text, int level) const
{
    const auto all = lines();
    return std::any_of(all.begin(), all.end(),
                       [&](const LogLine& line) { return line.text == text && (level < 0 || line.level == level); });
}

bool RecordingSink::containsPrefix(const std::string& prefix) const
{
    const auto all = lines();
    return std::any_of(all.begin(), all.end(),
                       [&](const LogLine& line) { return line.text.compare(0, prefix.size(), prefix) == 0; });
}

void RecordingSink::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

SdkLibrary::SdkLibrary(const std::string& directory)
{
    if (!m_library.load(directory + "/libneuray.so"))
        return;
    const auto entry = reinterpret_cast<rsdk::FactoryEntry>(m_library.symbol("mi_factory"));
    if (entry)
        m_control = static_cast<rsdk::IControl*>(entry(rsdk::Iid::Control));
    if (m_control)
        m_control->clear_scripts();
}

SdkLibrary::~SdkLibrary()
{
    if (m_control)
        m_control->clear_scripts();
    m_library.unload();
}

void RendererFixture::SetUp()
{
    m_library = std::make_unique<SdkLibrary>(sdkDirectory());
    ASSERT_NE(control(), nullptr);
    m_manager = std::make_unique<Ptv::IRay::IRayMgr>();
    ASSERT_EQ(m_manager->initialize({sdkDirectory(), {m_sink}}), 0);
    ASSERT_TRUE(m_manager->start());
}

void RendererFixture::TearDown()
{
    if (m_manager) {
        m_manager->stop();
        m_manager->release();
        m_manager.reset();
    }
    if (m_library && control()) {
        EXPECT_EQ(control()->live_handles(), 0u) << "handles of the renderer SDK left alive";
    }
    m_library.reset();
}

Ptv::IRay::IRayContext& RendererFixture::context() const
{
    return static_cast<Ptv::IRay::IRayContext&>(*m_manager->getContext());
}

} // namespace RendererTest
