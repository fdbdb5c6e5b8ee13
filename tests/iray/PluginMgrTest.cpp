#include "RendererTestSupport.h"

#include "iray/runtime/ClusterMgr.h"
#include "iray/runtime/PluginMgr.h"
#include "iray/runtime/RenderingConfigurationMgr.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

using namespace Ptv::IRay;
using RendererTest::RecordingSink;
using RendererTest::SdkLibrary;

namespace {

/// A copy of the stand-in library in a folder of its own, beside plug-in
/// files of the given names, with an initialised manager over it.
class PluginMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_TRUE(QFile::copy(QString::fromStdString(RendererTest::sdkDirectory()) + "/libneuray.so",
                                m_folder.filePath(QStringLiteral("libneuray.so"))));
        m_library = std::make_unique<SdkLibrary>(directory());
        ASSERT_NE(m_library->control(), nullptr);
        ASSERT_EQ(m_manager->initialize({directory(), {m_sink}}), 0);
    }
    void TearDown() override
    {
        m_manager.reset();
        if (m_library && m_library->control()) {
            EXPECT_EQ(m_library->control()->live_handles(), 0u);
        }
        m_library.reset();
    }

    std::string directory() const { return m_folder.path().toStdString(); }
    void addFiles(const QStringList& names)
    {
        for (const QString& name : names) {
            QFile file(m_folder.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    PluginMgr& plugins() const { return *m_manager->getContext()->getPluginMgr().lock(); }

    QTemporaryDir m_folder;
    std::unique_ptr<SdkLibrary> m_library;
    std::shared_ptr<RecordingSink> m_sink = std::make_shared<RecordingSink>();
    std::unique_ptr<IRayMgr> m_manager = std::make_unique<IRayMgr>();
};

} // namespace

TEST_F(PluginMgrTest, ConfiguredPluginsOfferTheirRenderModes)
{
    addFiles({"libiray.so", "libirt.so"});
    m_sink->clear();
    ASSERT_TRUE(m_manager->configure({{}, {9, 10}}));
    const std::vector<std::string> expected = {"Plugin directory set to '" + directory() + "'",
                                               "Loading plugin 'libiray'...", "   Plugin successfully loaded.",
                                               "Loading plugin 'libirt'...", "   Plugin successfully loaded."};
    EXPECT_EQ(m_sink->texts(), expected);
    EXPECT_TRUE(plugins().isPluginLoaded(9));
    EXPECT_EQ(plugins().getLoadedPlugins()[0].path, directory() + "/libiray.so");

    ASSERT_TRUE(m_manager->start());
    const auto rendering = m_manager->getContext()->getRenderingConfigurationMgr().lock();
    ASSERT_TRUE(rendering);
    EXPECT_EQ(rendering->getAvailableRenderModes(), (std::vector<std::int32_t>{2, 1}));
    EXPECT_EQ(rendering->getRenderMode(), 2);
    EXPECT_EQ(rendering->getSchedulerMode(), 1);
    EXPECT_EQ(rendering->getFractionValue(), 1.0f);
    EXPECT_TRUE(rendering->getSwitchValue());
    // Once started the SDK takes no plug-in and the configuration stays.
    EXPECT_FALSE(m_manager->configure({{}, {3}}));
}

TEST_F(PluginMgrTest, LoadResults)
{
    addFiles({"libiray.so"});
    plugins().setPluginDirectory(directory());
    m_sink->clear();
    EXPECT_EQ(plugins().loadPlugin(9), PluginMgr::Loaded);
    EXPECT_EQ(plugins().loadPlugin(9), PluginMgr::AlreadyLoaded);
    EXPECT_TRUE(m_sink->contains("   Plugin already loaded.", 1));
    EXPECT_EQ(plugins().getLoadedPlugins().size(), 1u);

    // A CPU-only renderer does not take the hardware video decoder.
    m_sink->clear();
    EXPECT_EQ(plugins().loadPlugin(14), PluginMgr::NotSupportedByHardware);
    EXPECT_EQ(m_sink->texts(), (std::vector<std::string>{"Loading plugin 'nvcuvid_video_decoder'...",
                                                         "   Plugin not supported by hardware."}));

    m_sink->clear();
    EXPECT_EQ(plugins().loadPlugin(16), PluginMgr::FileNotFound);
    EXPECT_EQ(m_sink->texts(), (std::vector<std::string>{"Loading plugin ''...", "File not found: '" + directory() + "/.so'",
                                                         "   Plugin file not found."}));
    EXPECT_FALSE(plugins().isPluginLoaded(16));
    EXPECT_EQ(getPluginName(15), "screen_video");

    PluginMgr fresh(m_manager->getContext());
    EXPECT_EQ(fresh.loadPlugin(9), PluginMgr::NoDirectory);
    EXPECT_FALSE(fresh.loadAllPlugins());
    fresh.setPluginDirectory(directory() + "/missing");
    EXPECT_TRUE(m_sink->contains("Plugin dir don't exist '" + directory() + "/missing'", 1));
}

TEST_F(PluginMgrTest, VideoDecoderIsPassedOverByConfigure)
{
    addFiles({"ct.so"});
    EXPECT_TRUE(m_manager->configure({{}, {14}}));
    m_sink->clear();
    EXPECT_TRUE(m_manager->configure({{}, {14, 5}}));
    EXPECT_TRUE(m_sink->contains("Loading plugin 'ct'..."));
    EXPECT_FALSE(m_manager->configure({{}, {14, 3, 5}}));
    EXPECT_TRUE(m_sink->containsPrefix("File not found: '"));
}

TEST_F(PluginMgrTest, WholeDirectoryLoadsByExactSuffix)
{
    addFiles({"libiray.so", "dds.txt", "so", "axf_importer.SO", "unknown.so"});
    const QString before = QDir::currentPath();
    m_sink->clear();
    ASSERT_TRUE(m_manager->configure({}));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_EQ(Ptv::Platform::DynamicLibrary::libraryDirectory(), "");
    for (PluginMgr::PluginId id = 0; id < 16; ++id)
        EXPECT_FALSE(plugins().isPluginLoaded(id)) << id;
    ASSERT_TRUE(m_manager->start());
    auto* iray = static_cast<IRayContext*>(m_manager->getContext());
    rsdk::Handle<rsdk::IPlugin_configuration> configuration(static_cast<rsdk::IPlugin_configuration*>(
        iray->getNeuray()->get_api_component(rsdk::Iid::PluginConfiguration)));
    // Of the three files with the exact suffix the SDK took its own plug-in
    // and refused itself and the unknown library.
    ASSERT_EQ(configuration->get_plugin_length(), 1u);
    EXPECT_EQ(std::string(configuration->get_plugin_path(0)), directory() + "/libiray.so");
    EXPECT_TRUE(m_manager->getContext()->getRenderingConfigurationMgr().lock()->getAvailableRenderModes().empty());
}

TEST_F(PluginMgrTest, ReservedNodesOfferTheCloudModes)
{
    addFiles({"libiray.so", "libirt.so"});
    ASSERT_TRUE(m_manager->configure({{}, {9, 10}}));
    ASSERT_TRUE(m_manager->start());
    rsdk::IControl* control = m_library->control();
    ASSERT_TRUE(control->configure_cluster_manager("manager7", "bob", "pw"));
    ASSERT_TRUE(control->add_software_package("render-package"));
    for (const char* name : {"n1", "n2", "n3"})
        ASSERT_TRUE(control->add_cluster_node(name, "node7:8080", nullptr));
    const auto rendering = m_manager->getContext()->getRenderingConfigurationMgr().lock();
    const auto cluster = m_manager->getContext()->getClusterMgr().lock();
    ASSERT_TRUE(rendering && cluster);
    cluster->setPollingPause([control](std::chrono::milliseconds) { control->wait_for_threads(); });
    cluster->setServerAddress("manager7");
    cluster->setCredentials("bob", "pw");
    ASSERT_EQ(cluster->connect(), 0);
    ASSERT_EQ(cluster->reserveCluster(3, nullptr), 0);
    EXPECT_EQ(rendering->getAvailableRenderModes(), (std::vector<std::int32_t>{2, 1, 5, 6, 4}));

    rendering->setRenderMode(6);
    int announced = 0;
    QObject receiver;
    QObject::connect(rendering.get(), &RenderingConfigurationMgr::signalParameterChanged, &receiver,
                     [&] { ++announced; });
    ASSERT_EQ(cluster->releaseCluster(), 0);
    EXPECT_EQ(rendering->getRenderMode(), 2);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(rendering->getAvailableRenderModes(), (std::vector<std::int32_t>{2, 1}));
    control->wait_for_threads();
    QCoreApplication::sendPostedEvents();
}
