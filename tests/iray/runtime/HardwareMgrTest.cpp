#include "../RendererTestSupport.h"

#include "iray/runtime/HardwareMgr.h"
#include "iray/runtime/RenderingConfigurationMgr.h"

#include <algorithm>

using namespace Ptv::IRay;

namespace {

/// A renderer over a machine with two GPUs, started after the GPUs were
/// set.
class HardwareMgrTest : public RendererTest::RendererFixture
{
protected:
    // The order matters: the SDK library is loaded first because `control()` is needed to set the
    // GPU count, and the count is set before `start()`, which logs the hardware report.
    void SetUp() override
    {
        m_library = std::make_unique<RendererTest::SdkLibrary>(RendererTest::sdkDirectory());
        ASSERT_NE(control(), nullptr);
        m_manager = std::make_unique<IRayMgr>();
        ASSERT_EQ(m_manager->initialize({RendererTest::sdkDirectory(), {m_sink}}), 0);
        ASSERT_TRUE(control()->set_gpu_count(2));
        ASSERT_TRUE(m_manager->start());
    }
    // The temporary shared pointer ends with the return, so the reference relies on the renderer
    // still owning the manager. Call this only while the renderer is started.
    HardwareMgr& hardware() const { return *context().getHardwareMgr().lock(); }

    /// The lines of one resource block of a report.
    static std::vector<std::string> block(const std::string& name, const std::string& id, const std::string& memory,
                                          const std::string& cuda, const std::string& capability,
                                          const std::string& clock, const std::string& processors,
                                          const std::string& bus, bool display, bool local)
    {
        // `local` drives just the 'irt' and 'iray' lines; the other five modes are fixed to false
        // in every block.
        const std::string yes = local ? "true" : "false";
        return {"   Name: " + name,
                "      ID: " + id,
                "      MemorySize: " + memory,
                "      TCCFlag: false",
                "      CUDA ID: " + cuda,
                "      CUDA Capability version: " + capability,
                "      Clock Rate: " + clock + " Hz",
                "      Multi Processor Count: " + processors,
                "      PCI Bus ID: " + bus,
                "      PCI Device ID: 0",
                std::string("      Is Attached To Display: ") + (display ? "true" : "false"),
                "      Is Enabled for 'ogl': false",
                "      Is Enabled for 'irt': " + yes,
                "      Is Enabled for 'iray': " + yes,
                "      Is Enabled for 'blend': false",
                "      Is Enabled for 'irt_cloud': false",
                "      Is Enabled for 'iray_cloud': false",
                "      Is Enabled for 'nitro_cloud': false"};
    }
};

TEST_F(HardwareMgrTest, ReportAtStartHasOneBlockPerResource)
{
    const auto texts = m_sink->texts();
    const auto report = std::find(texts.begin(), texts.end(), "Hardware detected:");
    // Without the header line `report + 1` would run past the end, so the test must stop here.
    ASSERT_NE(report, texts.end());
    // The rendering configuration manager does not exist yet: irt and iray
    // show what the SDK answers, the other modes are false.
    std::vector<std::string> expected = block("CPU", "4294967295", "0", "0", "0.0", "0", "0", "0", false, true);
    // GPU ids count from 1 while CUDA IDs count from 0, so GPU 2 is expected with CUDA ID 1.
    for (const auto& gpu : {block("rsdk GPU 1", "1", "1073741824", "0", "8.6", "1500000001", "41", "1", true, true),
                            block("rsdk GPU 2", "2", "2147483648", "1", "8.6", "1500000002", "42", "2", false, true)})
        expected.insert(expected.end(), gpu.begin(), gpu.end());
    // Three blocks of 18 lines make 54, so at least 55 lines must remain counting the header; this
    // keeps the range below within the recorded texts.
    ASSERT_GE(static_cast<std::size_t>(texts.end() - report), expected.size() + 1);
    // Only the lines right after the header are compared, so later start messages do not disturb
    // the test.
    EXPECT_EQ(std::vector<std::string>(report + 1, report + 1 + static_cast<long>(expected.size())), expected);
}

TEST_F(HardwareMgrTest, ResourcesAndTheirSettings)
{
    // The count covers GPUs alone, while the list below also holds the CPU at index 0. With two
    // GPUs that gives three entries, and the GPU with id n stands at index n.
    EXPECT_EQ(hardware().getGPUCount(), 2u);
    HardwareMgr::ResourceList resources;
    hardware().getResources(resources, true);
    ASSERT_EQ(resources.size(), 3u);
    EXPECT_EQ(resources[0]->kind, HardwareMgr::Cpu);
    EXPECT_EQ(resources[1]->id, 1u);
    EXPECT_EQ(resources[2]->name, "rsdk GPU 2");
    EXPECT_EQ(resources[2]->multiProcessorCount, 42u);
    // No render-mode plug-in was loaded: no mode is offered now, so every
    // query and setting answers false without asking the SDK.
    EXPECT_EQ(resources[1]->enabledForRenderMode, (std::array<bool, 7>{}));
    EXPECT_FALSE(hardware().isResourceEnabled(Iray, 1, true));
    EXPECT_FALSE(hardware().setResourceEnabled(Iray, 1, false));

    // A GPU whose description the SDK withholds stays in the list, empty.
    m_sink->clear();
    // The scripted result is used up by one call: the description of GPU 1 fails and that of GPU 2
    // succeeds again.
    control()->script_result("IRendering_configuration::get_gpu_description", 1);
    resources.clear();
    hardware().getResources(resources, false);
    ASSERT_EQ(resources.size(), 3u);
    EXPECT_EQ(resources[1]->name, "");
    EXPECT_EQ(resources[1]->memorySize, 0);
    EXPECT_EQ(resources[2]->name, "rsdk GPU 2");
    // Comparing the whole list also proves that the failure is logged once and that GPU 2 adds no
    // message.
    EXPECT_EQ(m_sink->texts(), std::vector<std::string>{"Fail to get GPU Description for ID:1"});
}

/// A fresh manager: queries before its start answer false with a warning.
TEST_F(HardwareMgrTest, QueriesBeforeTheStart)
{
    // This manager shares the context of the started renderer but is not started itself. The SDK
    // can therefore still describe the GPUs, which is why the name is filled in below while every
    // render mode stays false.
    HardwareMgr fresh(&context());
    m_sink->clear();
    EXPECT_FALSE(fresh.isResourceEnabled(Irt, 1, false));
    EXPECT_TRUE(m_sink->contains("Fail to determine if resource is enabled (Service not started)", 1));
    HardwareMgr::ResourceList resources;
    fresh.getResources(resources, false);
    ASSERT_EQ(resources.size(), 3u);
    EXPECT_EQ(resources[1]->enabledForRenderMode, (std::array<bool, 7>{}));
    EXPECT_EQ(resources[1]->name, "rsdk GPU 1");
}

} // namespace
