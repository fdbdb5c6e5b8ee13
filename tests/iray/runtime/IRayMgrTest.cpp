#include "../RendererTestSupport.h"

#include "iray/modules/MDLFiles.h"
#include "iray/types/DataFactory.h"
#include "iray/types/TypeMgr.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Ptv::IRay;
using RendererTest::RecordingSink;
using RendererTest::SdkLibrary;

namespace {

// Unlike a fixture that starts the renderer, this one hands each test a manager that is not even
// initialised, so every step and its failure can be checked.
class IRayMgrTest : public ::testing::Test
{
protected:
    // The manager must go before the count, since the handles it still holds would be reported as
    // leaked. Tests that already destroyed it are fine, as resetting an empty pointer does
    // nothing.
    void TearDown() override
    {
        m_manager.reset();
        if (m_library.control()) {
            EXPECT_EQ(m_library.control()->live_handles(), 0u);
        }
    }

    IRayMgr::InitParameters parameters(const std::string& directory) const { return {directory, {m_sink}}; }

    // Declared first and so destroyed last: the control stays usable while the manager is taken
    // down.
    SdkLibrary m_library{RendererTest::sdkDirectory()};
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    std::unique_ptr<IRayMgr> m_manager = std::make_unique<IRayMgr>();
};

} // namespace

// Also covers the return codes around initialising: 0 on success, 1 when already initialised, and
// a release that succeeds once and then answers false.
TEST_F(IRayMgrTest, InitializeLogsTheVersionLines)
{
    EXPECT_EQ(m_manager->getContext(), nullptr);
    ASSERT_EQ(m_manager->initialize(parameters(RendererTest::sdkDirectory())), 0);
    const std::vector<std::string> expected = {
        "neuray header  API interface version = 47", "neuray header  API version           = 4.1",
        "neuray library API interface version = 47",
        "neuray library build version string  = 2021.1.6, 4.1, rsdk stand-in, linux-x86-64"};
    const auto lines = m_sink->lines();
    // At least four lines are needed for the loop to index; further lines may follow.
    ASSERT_GE(lines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i].text, expected[i]);
        EXPECT_EQ(lines[i].level, 0);
        EXPECT_FALSE(lines[i].hasCategory);
    }
    ASSERT_NE(m_manager->getContext(), nullptr);
    EXPECT_EQ(m_manager->initialize(parameters(RendererTest::sdkDirectory())), 1);
    EXPECT_FALSE(m_manager->isStarted());

    // Initialised, not started: the services of the first phase only.
    Context& context = *m_manager->getContext();
    EXPECT_TRUE(context.getTypeMgr().lock());
    EXPECT_TRUE(context.getDataFactory().lock());
    EXPECT_FALSE(context.getImageMgr().lock());
    EXPECT_TRUE(m_manager->release());
    EXPECT_EQ(m_manager->getContext(), nullptr);
    EXPECT_FALSE(m_manager->release());
    // Released, the manager may be initialised anew.
    EXPECT_EQ(m_manager->initialize(parameters(RendererTest::sdkDirectory())), 0);
}

TEST_F(IRayMgrTest, LibrariesThatCannotServe)
{
    // A failed initialisation answers 4 and leaves no context, yet the manager still counts as
    // initialised: another attempt answers 1 until `release()` is called.
    ASSERT_EQ(m_manager->initialize(parameters(RendererTest::sdkWithoutEntryDirectory())), 4);
    EXPECT_TRUE(m_sink->containsPrefix("GetProcAddress error (ErrorCode: "));
    EXPECT_EQ(m_manager->getContext(), nullptr);
    EXPECT_EQ(m_manager->initialize(parameters(RendererTest::sdkWithoutEntryDirectory())), 1);
    EXPECT_FALSE(m_manager->start());
    EXPECT_FALSE(m_manager->configure({}));
    EXPECT_TRUE(m_manager->release());

    // Cleared so that the message checked next can only come from this attempt.
    m_sink->clear();
    ASSERT_EQ(m_manager->initialize(parameters(RendererTest::sdkOtherVersionDirectory())), 4);
    EXPECT_TRUE(m_sink->contains("Library version 2020.1.0 does not match header version 2021.1.6.", 1));
    EXPECT_TRUE(m_manager->release());

    m_sink->clear();
    QTemporaryDir empty;
    ASSERT_EQ(m_manager->initialize(parameters(empty.path().toStdString())), 4);
    EXPECT_TRUE(m_sink->containsPrefix("Failed to load library (ErrorCode: "));
}

TEST_F(IRayMgrTest, LoadingKeepsTheDirectoriesAndNeverSearches)
{
    // The working directory belongs to the whole process, so loading must leave it as it was.
    const QString before = QDir::currentPath();
    ASSERT_EQ(m_manager->initialize(parameters(RendererTest::sdkDirectory())), 0);
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(Ptv::Platform::DynamicLibrary::libraryDirectory(), "");
    m_manager->release();

    // An empty library directory loads from the working directory, never
    // through the system's search order.
    {
        QTemporaryDir elsewhere;
        // The same empty parameter is tried from two working directories: here the library is
        // absent and the result is 4, further down it is present and the result is 0.
        ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
        auto manager = std::make_unique<IRayMgr>();
        EXPECT_EQ(manager->initialize(parameters("")), 4);
        EXPECT_TRUE(m_sink->containsPrefix("Failed to load library (ErrorCode: "));
        ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(RendererTest::sdkDirectory())));
        auto local = std::make_unique<IRayMgr>();
        EXPECT_EQ(local->initialize(parameters("")), 0);
        // Later tests in this process need the original directory back, and the temporary one is
        // about to be removed.
        ASSERT_TRUE(QDir::setCurrent(before));
    }
}

TEST_F(IRayMgrTest, StartAndStop)
{
    ASSERT_EQ(m_manager->initialize(parameters(RendererTest::sdkDirectory())), 0);
    m_sink->clear();
    ASSERT_TRUE(m_manager->start());
    EXPECT_TRUE(m_manager->isStarted());
    const auto texts = m_sink->texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Starting IRay...");
    EXPECT_EQ(texts[1], "   Done.");
    // Configuring is refused once the renderer has started.
    EXPECT_FALSE(m_manager->configure({}));

    m_sink->clear();
    ASSERT_TRUE(m_manager->stop());
    // The text is compared exactly as logged, spelling included, and no other line may appear
    // during the stop.
    EXPECT_EQ(m_sink->texts(), (std::vector<std::string>{"Stoping IRay...", "   Done."}));
    EXPECT_FALSE(m_manager->isStarted());
    EXPECT_TRUE(m_manager->release());
}

TEST_F(IRayMgrTest, FailuresOfTheSdk)
{
    ASSERT_EQ(m_manager->initialize(parameters(RendererTest::sdkDirectory())), 0);
    // One code with a text of its own and one without, which falls back to the generic text.
    const struct
    {
        int code;
        const char* text;
    } cases[] = {{-1, "   Unspecified failure"}, {-7, "   Unmanaged Error Code"}};
    for (const auto& c : cases) {
        m_sink->clear();
        // The scripted code serves one call, so each round sets it anew and the start after the
        // loop succeeds without a reset.
        m_library.control()->script_result("INeuray::start", c.code);
        EXPECT_FALSE(m_manager->start());
        EXPECT_TRUE(m_sink->contains(c.text, 1)) << c.code;
        EXPECT_FALSE(m_manager->isStarted());
        // A failed start keeps the context but leaves no services of the second phase, so the
        // manager can be started again.
        EXPECT_FALSE(m_manager->getContext()->getImageMgr().lock());
    }
    ASSERT_TRUE(m_manager->start());
    m_sink->clear();
    // A failing shutdown makes `stop()` answer false; the handle count in `TearDown` must still
    // reach zero afterwards.
    m_library.control()->script_result("INeuray::shutdown", -1);
    EXPECT_FALSE(m_manager->stop());
    EXPECT_TRUE(m_sink->contains("   Unspecified failure", 1));
}

TEST_F(IRayMgrTest, DestroyingAStartedManagerStopsAndReleases)
{
    ASSERT_EQ(m_manager->initialize(parameters(RendererTest::sdkDirectory())), 0);
    ASSERT_TRUE(m_manager->start());
    // Neither `stop()` nor `release()` is called first, so the destructor has to do both.
    m_manager.reset();
    EXPECT_EQ(m_library.control()->live_handles(), 0u);
    // The logger left the SDK with the manager: nothing can reach a dead
    // sink.
    EXPECT_FALSE(m_library.control()->deliver_log_message(rsdk::Message_severity::Error, "X", "late", false));
    // The test still shares ownership of the sink, so what was logged during destruction can be
    // read here.
    EXPECT_TRUE(m_sink->contains("Stoping IRay..."));
}
