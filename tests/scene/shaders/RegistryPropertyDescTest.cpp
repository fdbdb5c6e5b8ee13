/*
 * Checks how shader properties from the registry turn into module property descriptions: their
 * type, default value, metadata and widget. The tests build a property, mainly through the
 * fixture's shaderProperty helper, hand it over as a const NdrProperty pointer and inspect the
 * description that comes back, or its absence. Warnings are part of the expected result, so the
 * fixture installs a log recorder around each test. Steps that count messages clear the recorder
 * first and then make a single call.
 */
#include "scene/shaders/RegistryPropertyDesc.h"

#include "core/Log.h"
#include "module/ValueDataT.h"
#include "module/WidgetDescMgr.h"
#include "platform/usd/GfVec.h"
#include "platform/usd/SdfAssetPath.h"

#include <gtest/gtest.h>

#include <QList>

namespace Ptv::SceneGraph {
namespace {

namespace Log = Ptv::Core::Log;
using Ptv::Module::Type;

// Keeps only warnings of the "SceneGraph" category. Other levels and categories are dropped, so
// they can't disturb the exact counts the tests compare.
class PropertyDescLogRecorder : public Log::AbstractDelegate
{
public:
    void log(int level, const QString& category, const QString& text) override
    {
        if (level == Log::WarningLevel && category == "SceneGraph")
            warnings.append(text);
    }
    QStringList warnings;
};

class RegistryPropertyDescTest : public ::testing::Test
{
protected:
    // The recorder already exists here, because its field initialiser ran when the fixture object
    // was constructed. GoogleTest constructs a new fixture for each test, so the list starts
    // empty.
    void SetUp() override { Log::pushDelegate(recorder); }
    // Removes the same delegate that SetUp pushed; otherwise it would stay installed while later
    // tests run.
    void TearDown() override { Log::removeDelegate(recorder); }

    // The registry type name and the Sdf type are separate arguments, so a test can let them
    // disagree, as "terminal" with Token does. The info text is derived from the name, so "xform"
    // gives "xform info", which is how the warnings refer to the property.
    static std::unique_ptr<SdrShaderProperty> shaderProperty(const char* name, const char* ndrType,
                                                             SdfValueTypeName sdfType, VtValue value,
                                                             NdrTokenMap metadata = {}, const char* label = "",
                                                             const char* help = "", const char* page = "")
    {
        // ndrType goes in twice, as the property's own type and as the second half of the type
        // indicator, so the two always agree.
        return std::make_unique<SdrShaderProperty>(TfToken(name), TfToken(ndrType),
                                                   NdrSdfTypeIndicator(sdfType, TfToken(ndrType)), std::move(value),
                                                   false, std::move(metadata), std::string(name) + " info",
                                                   TfToken(label), help, TfToken(page));
    }

    QSharedPointer<PropertyDescLogRecorder> recorder = QSharedPointer<PropertyDescLogRecorder>::create();
};

TEST_F(RegistryPropertyDescTest, TypesWithoutModuleCounterpart)
{
    const auto& types = SdfValueTypeNames;
    // The registry type "terminal" is no TfType name: the unknown type,
    // whose typeid is void, gives a "void" description, USD's own rule.
    const auto terminal = shaderProperty("surface", "terminal", types->Token, VtValue());
    const NdrProperty* terminalPtr = terminal.get();
    const auto terminalDesc = createPropertyDescForRegistryProperty(terminalPtr);
    ASSERT_TRUE(terminalDesc);
    EXPECT_EQ(terminalDesc->getType().getKind(), Type::KindVoid);
    // A terminal whose type has no module type is dropped without a message.
    const auto undefinedTerminal = shaderProperty("surface", "terminal", types->Matrix3d, VtValue());
    const NdrProperty* undefinedTerminalPtr = undefinedTerminal.get();
    // Drops whatever the first terminal may have logged, so the count below belongs to the next
    // call alone.
    recorder->warnings.clear();
    EXPECT_FALSE(createPropertyDescForRegistryProperty(undefinedTerminalPtr));
    // The type map's own report of the unknown type is the only warning.
    EXPECT_EQ(recorder->warnings.size(), 1);
    EXPECT_TRUE(recorder->warnings.first().startsWith("Do Not recognize Type: "));

    const auto matrix = shaderProperty("xform", "matrix3d", types->Matrix3d, VtValue());
    const NdrProperty* matrixPtr = matrix.get();
    recorder->warnings.clear();
    EXPECT_FALSE(createPropertyDescForRegistryProperty(matrixPtr));
    // The same Matrix3d type gave one warning as a "terminal" and gives two here: first the type
    // map's report, then the one naming the property. The count is asserted because last() needs a
    // filled list.
    ASSERT_EQ(recorder->warnings.size(), 2);
    EXPECT_EQ(recorder->warnings.last(), "Undefined type for property: xform info");
    // Asked on its own, the type of such a property is the empty kind, which is distinct from the
    // void kind above. The call comes after the count check, so anything it logs doesn't matter.
    EXPECT_EQ(getModuleTypeForNdrProperty(matrixPtr).getKind(), Type::KindEmpty);

    // An unknown registry type name is the unknown TfType (typeid void):
    // a description of kind 1, not the warning.
    const auto unknown = shaderProperty("mystery", "noSuchRegistryType", types->Token, VtValue());
    const NdrProperty* unknownPtr = unknown.get();
    recorder->warnings.clear();
    const auto unknownDesc = createPropertyDescForRegistryProperty(unknownPtr);
    ASSERT_TRUE(unknownDesc);
    EXPECT_EQ(unknownDesc->getType().getKind(), Type::KindVoid);
    EXPECT_TRUE(recorder->warnings.isEmpty());
}

TEST_F(RegistryPropertyDescTest, DefaultValues)
{
    const auto& types = SdfValueTypeNames;
    // One property per row: name is both the property's name and the label in failure messages,
    // warnings is the exact number of messages expected, and holds judges the resulting default
    // value.
    struct Case
    {
        const char* name;
        SdfValueTypeName sdfType;
        VtValue value;
        int kind;
        int warnings;
        std::function<bool(const Ptv::Module::Value&)> holds;
    };
    // The float rows show the steps. VtValue(3) holds an int, so a mismatch is logged and the
    // value becomes 3.0f. The string "abc" can't become a float, so a second warning follows and
    // the default is 0.0f, as with no value at all. An asset without a value differs: its default
    // is empty.
    const std::vector<Case> cases = {
        {"same", types->Float, VtValue(0.25f), Type::KindFloat, 0,
         [](const auto& v) { return *v.template get<float>() == 0.25f; }},
        {"none", types->Float, VtValue(), Type::KindFloat, 0,
         [](const auto& v) { return v.template get<float>() && *v.template get<float>() == 0.0f; }},
        {"converted", types->Float, VtValue(3), Type::KindFloat, 1,
         [](const auto& v) { return v.template get<float>() && *v.template get<float>() == 3.0f; }},
        {"refused", types->Float, VtValue(std::string("abc")), Type::KindFloat, 2,
         [](const auto& v) { return v.template get<float>() && *v.template get<float>() == 0.0f; }},
        {"colour", types->Color3f, VtValue(GfVec3f(0.5f, 0.25f, 1.0f)), Type::KindFloat3, 0,
         [](const auto& v) { return *v.template get<std::array<float, 3>>() == std::array<float, 3>{0.5f, 0.25f, 1.0f}; }},
        {"asset", types->Asset, VtValue(), Type::KindCustom, 0, [](const auto& v) { return v.isEmpty(); }},
        {"assetWithValue", types->Asset, VtValue(SdfAssetPath("a.png")), Type::KindCustom, 0,
         [](const auto& v) { return *v.template get<SdfAssetPath>() == SdfAssetPath("a.png"); }},
    };
    for (const Case& c : cases)
    {
        recorder->warnings.clear();
        // The type name "x" plays no part in the result, because none of the rows uses Token as
        // its Sdf type and the Sdf type then decides.
        const auto property = shaderProperty(c.name, "x", c.sdfType, c.value);
        const NdrProperty* ptr = property.get();
        const auto desc = createPropertyDescForNdrProperty(ptr);
        ASSERT_TRUE(desc) << c.name;
        EXPECT_EQ(desc->getName(), c.name);
        EXPECT_EQ(desc->getType().getKind(), c.kind) << c.name;
        EXPECT_TRUE(c.holds(desc->getDefaultValue())) << c.name;
        // Has to stop the test on a difference, since the blocks below index into the list.
        ASSERT_EQ(recorder->warnings.size(), c.warnings) << c.name;
        // The mismatch is logged before the failed conversion, so index 0 serves both the
        // "converted" and the "refused" row.
        if (c.warnings > 0)
        {
            EXPECT_TRUE(recorder->warnings[0].startsWith("Type mismatch between default value '")) << c.name;
        }
        // Only the "refused" row expects two warnings, which is why "abc" and "refused info" can
        // be written out here.
        if (c.warnings > 1)
        {
            EXPECT_TRUE(recorder->warnings[1].startsWith("Fail to convert default value '")) << c.name;
            EXPECT_TRUE(recorder->warnings[1].contains("abc"));
            EXPECT_TRUE(recorder->warnings[1].endsWith("for property 'refused info'"));
        }
    }
}

TEST_F(RegistryPropertyDescTest, MetadataWidgetAndShaderFields)
{
    const auto& types = SdfValueTypeNames;
    // Two of these keys compete with fields of the shader property: "displayName" with its label,
    // and "page" with its page argument, which ends up as the group.
    const NdrTokenMap metadata{{TfToken("widget"), "slider"}, {TfToken("displayName"), "From map"},
                               {TfToken("page"), "ignored"}};
    const auto labelled = shaderProperty("roughness", "float", types->Float, VtValue(0.5f), metadata, "Roughness",
                                         "How rough.", "Surface");
    // The pointer's static type is the base class, yet label, help and page must reach the
    // description, so they have to be found through the object's real type.
    const NdrProperty* labelledPtr = labelled.get();
    const auto desc = createPropertyDescForRegistryProperty(labelledPtr);
    ASSERT_TRUE(desc);
    EXPECT_EQ(desc->getMetadata().get("widget"), "slider");
    // The map's "page" entry survives as ordinary metadata and doesn't touch the group, which is
    // "Surface" from the property itself.
    EXPECT_EQ(desc->getMetadata().get("page"), "ignored");
    // The label wins over "From map".
    EXPECT_EQ(desc->getMetadata().getDisplayName(), "Roughness");
    EXPECT_EQ(desc->getMetadata().getDescription(), "How rough.");
    EXPECT_EQ(desc->getMetadata().getGroup(), "Surface");
    // Naming "slider" in the metadata doesn't select a widget at this point: the description
    // carries the default one for its type.
    EXPECT_EQ(desc->getWidgetDesc(), Ptv::Module::WidgetDescMgr::instance().getDefaultWidgetDesc(desc->getType()));

    const NdrTokenMap shadowed{{TfToken("displayName"), "x"}, {TfToken("description"), "y"}, {TfToken("group"), "z"}};
    const auto bare = shaderProperty("bare", "float", types->Float, VtValue(1.0f), shadowed);
    const NdrProperty* barePtr = bare.get();
    const auto bareDesc = createPropertyDescForRegistryProperty(barePtr);
    ASSERT_TRUE(bareDesc);
    // The shader fields win even when they are empty: with no label, help or page the three keys
    // are missing altogether, and the map's "x", "y" and "z" don't show through.
    for (const char* key : {"displayName", "description", "group"})
        EXPECT_FALSE(bareDesc->getMetadata().getValues().count(key)) << key;

    // The plain form copies the map as it stands.
    const NdrProperty plain(TfToken("plain"), TfToken("float"),
                            NdrSdfTypeIndicator(types->Float, TfToken("float")), VtValue(1.0f), false, shadowed);
    // This object is a bare NdrProperty without label, help or page, so nothing replaces the keys,
    // and the map that lost them above keeps "x" and "z".
    const NdrProperty* plainPtr = &plain;
    const auto plainDesc = createPropertyDescForRegistryProperty(plainPtr);
    ASSERT_TRUE(plainDesc);
    EXPECT_EQ(plainDesc->getMetadata().get("displayName"), "x");
    EXPECT_EQ(plainDesc->getMetadata().get("group"), "z");
}

} // namespace
} // namespace Ptv::SceneGraph
