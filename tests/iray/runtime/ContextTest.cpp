/*
 * Checks the context as the owner of the services: which exist while it runs, which survive a
 * stop, and what they report right after the start. The first tests use the context of the shared
 * fixture, others build their own without an SDK to see what still works then. The data factory is
 * tested with a type that yields no value, to follow a missing member through a struct. The
 * hardware report is read back from the log lines written during the start.
 */
#include "../RendererTestSupport.h"

#include "iray/scene/BSDFMeasurementMgr.h"
#include "iray/types/DataFactory.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/scene/ImageMgr.h"
#include "iray/scene/LightProfileMgr.h"
#include "iray/types/MDLStruct.h"
#include "iray/types/MDLTypeFloat.h"
#include "iray/types/MDLTypeEnumMgr.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/scene/ResourceMgr.h"
#include "iray/scene/SceneOptions.h"
#include "iray/types/TypeMgr.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/modules/PathMgr.h"
#include "iray/runtime/BridgeMgr.h"
#include "iray/runtime/ClusterMgr.h"
#include "iray/runtime/Database.h"
#include "iray/runtime/HardwareMgr.h"
#include "iray/runtime/PluginMgr.h"
#include "iray/runtime/RenderingConfigurationMgr.h"

using namespace Ptv::IRay;

namespace {

class ContextTest : public RendererTest::RendererFixture
{
protected:
    /// Which of the twenty services (the log manager read directly) are
    /// present, in the order of the context's table.
    std::vector<bool> present() const
    {
        const Context& c = context();
        // The positions matter, since the tests compare whole lists. The log manager comes as a
        // plain pointer and is tested against null; the others are weak pointers that expire when
        // the context lets go of the service.
        return {!c.getMaterialDefinitionMgr().expired(), !c.getMaterialInstanceMgr().expired(),
                !c.getImageMgr().expired(),              !c.getFunctionDefinitionMgr().expired(),
                !c.getResourceMgr().expired(),           !c.getRenderingConfigurationMgr().expired(),
                !c.getHardwareMgr().expired(),           !c.getBridgeMgr().expired(),
                !c.getClusterMgr().expired(),            !c.getSceneOptions().expired(),
                !c.getMDLTypeEnumMgr().expired(),        c.getLogMgr() != nullptr,
                !c.getMDLModuleMgr().expired(),          !c.getTypeMgr().expired(),
                !c.getLightProfileMgr().expired(),       !c.getBSDFMeasurementMgr().expired(),
                !c.getDataFactory().expired(),           !c.getDatabase().expired(),
                !c.getPluginMgr().expired(),             !c.getPathMgr().expired()};
    }
};

} // namespace

TEST_F(ContextTest, ServicesOfEachPhase)
{
    EXPECT_EQ(present(), std::vector<bool>(20, true));
    // Locked before the stop on purpose: the image manager is one of the services the context
    // drops, and this reference has to keep it alive.
    const auto heldImages = context().getImageMgr().lock();
    ASSERT_TRUE(m_manager->stop());
    // Stopped: the module table, types, plug-ins, data factory, database and
    // log manager remain.
    const std::vector<bool> stopped = {false, false, false, false, false, false, false, false, false, false,
                                       false, true,  true,  true,  false, false, true,  true,  true,  false};
    // Counted from 0 in the order of present(), the entries that stay true are 11 to 13 (log
    // manager, module table, types) and 16 to 18 (data factory, database, plug-ins).
    EXPECT_EQ(present(), stopped);
    // A lock held across the stop keeps a working object.
    ASSERT_NE(heldImages, nullptr);
    EXPECT_EQ(heldImages->getContext(), &context());
}

TEST_F(ContextTest, VersionRecord)
{
    Context::Version version;
    EXPECT_TRUE(context().getVersion(version));
    EXPECT_EQ(version, (Context::Version{"2021.1.6", "4.1", "rsdk stand-in", "linux-x86-64"}));
    IRayContext detached(nullptr);
    Context::Version partial = {"", "", "kept", "kept"};
    // Without an SDK the call fails but still fills in the first two fields; the last two keep
    // what the caller had put there. A false result therefore does not mean an untouched record.
    EXPECT_FALSE(detached.getVersion(partial));
    EXPECT_EQ(partial, (Context::Version{"2021.1.6", "4.1", "kept", "kept"}));
}

TEST_F(ContextTest, StartTimeServicesAndConfiguration)
{
    const auto hardware = context().getHardwareMgr().lock();
    ASSERT_TRUE(hardware);
    EXPECT_TRUE(hardware->isStarted());
    EXPECT_EQ(hardware->getGPUCount(), 0u);
    HardwareMgr::ResourceList resources;
    hardware->getResources(resources, false);
    // No GPU is counted, yet the list has one entry: the CPU is a resource of its own, with the
    // largest 32-bit number as its id.
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0]->name, "CPU");
    EXPECT_EQ(resources[0]->id, 4294967295u);

    // No render-mode plug-in was loaded: no local mode is offered, and the
    // hardware answers false for every mode.
    const auto rendering = context().getRenderingConfigurationMgr().lock();
    ASSERT_TRUE(rendering);
    EXPECT_TRUE(rendering->getAvailableRenderModes().empty());
    EXPECT_EQ(rendering->getRenderMode(), Iray);
    EXPECT_EQ(rendering->getSchedulerMode(), Interactive);
    EXPECT_FALSE(hardware->isResourceEnabled(Iray, 4294967295u, false));
    // Too large a fraction is accepted and cut to 1.0, a negative one is refused. Callers cannot
    // take true to mean that their exact value was stored.
    EXPECT_TRUE(rendering->setFractionValue(1.5f));
    EXPECT_EQ(rendering->getFractionValue(), 1.0f);
    EXPECT_FALSE(rendering->setFractionValue(-0.1f));
    int announced = 0;
    QObject::connect(rendering.get(), &RenderingConfigurationMgr::signalParameterChanged, [&] { ++announced; });
    rendering->setSchedulerMode(Interactive);
    rendering->setSchedulerMode(Batch);
    // Interactive was already set, so only the change to Batch is announced.
    EXPECT_EQ(announced, 1);

    // The context's two MDL settings were made before the start.
    EXPECT_TRUE(context().getMdlConfiguration()->get_lenient_casts());
    EXPECT_EQ(context().getMdlConfiguration()->get_ior_frequency(), 0);
}

TEST_F(ContextTest, HardwareReportAtStart)
{
    // A copy held for the whole test: the iterators taken below need one and the same list.
    const auto texts = m_sink->texts();
    const auto report = std::find(texts.begin(), texts.end(), "Hardware detected:");
    ASSERT_NE(report, texts.end());
    const std::vector<std::string> expected = {"   Name: CPU",
                                               "      ID: 4294967295",
                                               "      MemorySize: 0",
                                               "      TCCFlag: false",
                                               "      CUDA ID: 0",
                                               "      CUDA Capability version: 0.0",
                                               "      Clock Rate: 0 Hz",
                                               "      Multi Processor Count: 0",
                                               "      PCI Bus ID: 0",
                                               "      PCI Device ID: 0",
                                               "      Is Attached To Display: false",
                                               "      Is Enabled for 'ogl': false",
                                               "      Is Enabled for 'irt': true",
                                               "      Is Enabled for 'iray': true",
                                               "      Is Enabled for 'blend': false",
                                               "      Is Enabled for 'irt_cloud': false",
                                               "      Is Enabled for 'iray_cloud': false",
                                               "      Is Enabled for 'nitro_cloud': false"};
    // Ensures that the range built next stays inside the list: the heading and the 18 expected
    // lines need at least 19 entries from the heading on.
    ASSERT_GE(static_cast<std::size_t>(texts.end() - report), expected.size() + 1);
    // Compared as one block, so the lines must follow the heading directly, in this order and with
    // nothing in between.
    EXPECT_EQ(std::vector<std::string>(report + 1, report + 1 + static_cast<long>(expected.size())), expected);
}

TEST_F(ContextTest, DataFactoryOfTheContext)
{
    /// A kind that makes no value.
    struct NoValueType final : MDLType
    {
        NoValueType() : MDLType(MDLPath("none"), None) {}
        SPtr cloneWithModifier(const DataFactory&, Modifier) const override { return nullptr; }
        std::shared_ptr<Data> createDefaultData(const DataFactory&, const SPtr&) const override { return nullptr; }
    };
    const DataFactory factory(&context());
    m_sink->clear();
    // A null type gives null without a log line, whereas a type that fails to make its value is
    // logged by name, as the next check shows.
    EXPECT_EQ(factory.createData(nullptr), nullptr);
    EXPECT_TRUE(m_sink->lines().empty());
    const auto noValue = std::make_shared<NoValueType>();
    EXPECT_EQ(factory.createData(noValue), nullptr);
    EXPECT_EQ(m_sink->texts(), std::vector<std::string>{"Fail to create data from type 'mdl::none'"});

    // A member that could not be made stays empty; text, copies and reset
    // pass over it.
    const std::vector<MDLTypeStruct::Member> members = {{MDLTypeFloat::create(), "f"}, {noValue, "n"}};
    const auto type = std::make_shared<MDLTypeStruct>(factory, MDLPath("::m::s"), members, 0, Type::None);
    const auto value = MDLStruct::create(factory, type);
    ASSERT_EQ(value->getMembers().size(), 2u);
    EXPECT_EQ(value->getMembers()[1], nullptr);
    // Each member is written in its own brackets: the float's default as 0, the missing member as
    // nothing.
    EXPECT_EQ(value->toString(), "[0][]");
    EXPECT_EQ(value->clone()->toString(), "[0][]");
    value->reset();
    // The text for the float would be valid by itself, but the call fails and the float still
    // reads 0 afterwards, not 1.
    EXPECT_FALSE(value->fromString("[1][x]"));
    EXPECT_EQ(value->toString(), "[0][]");
}

// Uses no fixture, since the point is a context that never gets an SDK.
TEST(ContextWithoutSdkTest, InitializeMakesALogManager)
{
    IRayContext context(nullptr);
    EXPECT_TRUE(context.initialize(nullptr));
    // The log manager and the MDL type factory need no SDK. Scopes and the SDK's type factory do,
    // so the calls below answer null or false.
    EXPECT_NE(context.getLogMgr(), nullptr);
    EXPECT_NE(context.getMDLTypeFactory(), nullptr);
    EXPECT_EQ(context.getCurrentScope(), nullptr);
    EXPECT_FALSE(context.pushScope());
    EXPECT_FALSE(context.popScope());
    EXPECT_FALSE(context.createTypeFactory(nullptr));
    EXPECT_TRUE(context.release());
    // Release drops the log manager as well, so a caller must not log through the context after
    // it.
    EXPECT_EQ(context.getLogMgr(), nullptr);
}
