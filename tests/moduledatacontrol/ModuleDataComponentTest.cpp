// Object URLs, file URLs, uids and empty copies of module graphs, through
// the module data component with a registered packages list.
#include <gtest/gtest.h>

#include <QDir>

#include "../mvxdatacontrol/PackagesListFixture.h"
#include "ModuleGraphFixture.h"
#include "module/EnumDesc.h"
#include "mdldata/content/MDLGraph.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "moduledatacontrol/ModuleDataComponent.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackageUidsDictionary.h"

using namespace Zel::MDLData::Content;
using Zel::ModuleDataControl::ModuleDataComponent;
using ObjectBox = Ptv::MVXDataControl::DataComponent::ObjectBox;

namespace {

// Opens a constructor that needs just the graph box; the other two arguments of the base stay
// null.
class UrlTestGraphController : public Zel::ModuleDataControl::ModuleGraphController
{
public:
    explicit UrlTestGraphController(const GraphBox& graph)
        : ModuleGraphController(graph, nullptr, nullptr)
    {
    }
};

/// The module data component of a family whose graphs all have a plain
/// module graph controller.
class UrlTestDataComponent : public ModuleDataComponent
{
public:
    // The null passed on leaves the component without a graph definition. URLs and uids work
    // without one, but type names then resolve to nothing, which a test below relies on.
    UrlTestDataComponent()
        : ModuleDataComponent(nullptr)
    {
    }
    Ptv::MVXDataControl::GraphController* createGraphController(const ObjectBox& box) override
    {
        // A box holding anything but a module graph converts to null and gets no controller. This
        // is what makes the file URLs of nodes and folders empty in the tests below.
        auto* graph = box.as<MDLGraph>();
        return graph ? new UrlTestGraphController(UrlTestGraphController::GraphBox(graph)) : nullptr;
    }
};

// The uid is set before the item enters the list, so the list never holds it without one. The list
// takes the item over, and the returned pointer is for later comparison.
template <typename T>
T* append(Ptv::Data::ContainerList<T>& list, std::uint32_t uid)
{
    auto* item = new T();
    item->uid.setValueNoHistory(uid);
    list.pushBackNoHistory(item);
    return item;
}

// Like append(), but for named package content. The identifier becomes a part of the object URL's
// path, while the uid is what file URLs and the uid dictionary use.
template <typename T>
T* addItem(Ptv::MVXData::Content::Content& content, const std::string& identifier, std::uint32_t uid)
{
    auto* item = new T();
    item->uid.setValueNoHistory(uid);
    item->identifier.setValueNoHistory(identifier);
    content.pushBackNoHistory(item);
    return item;
}

/// Package "lib" in lib.mvx of the test folder: folder "lib" (uid 3) holding
/// the custom MDL graph "shader" (uid 42) with nodes 42 and 7 and GUI object
/// 9, and the model graph "model" (uid 44) without custom kind.
class ModuleDataComponentTest : public ::testing::Test
{
protected:
    ModuleDataComponentTest()
    {
        services.registration.add(new Ptv::MVXDataControl::MVXDataComponent(services.packages));
        component = services.registration.add(new UrlTestDataComponent());
        packagePath = QDir(services.folder.path()).filePath(QStringLiteral("lib.mvx"));
        auto* package = PackagesListFixture::Services::newPackage("lib");
        folder = addItem<Ptv::MVXData::Content::Group>(package->content, "lib", 3);
        shader = addItem<MDLGraph>(folder->content, "shader", 42);
        auto* custom = new CustomMDLGraphImplementation();
        shader->implementation.setNoHistory(custom);
        // Node 42 has the same uid as its graph on purpose. A lookup that mixed up nodes and
        // graphs would give the wrong object in the tests, not merely null.
        node42 = append(shader->nodes, 42);
        node7 = append(shader->nodes, 7);
        guiObject = append(shader->guiObjects, 9);
        model = addItem<MDLGraph>(package->content, "model", 44);
        model->implementation.setNoHistory(new StructureGraphImplementation());
        append(model->nodes, 1);
        // Comes last, so that the package is registered with all its content in place.
        services.packages->registerPackages({PackagesListFixture::Services::record(package, 0, packagePath)});
    }

    QStringList warnings() const { return services.log->texts(1, QStringLiteral("MDLData")); }

    PackagesListFixture::Services services;
    QSharedPointer<UrlTestDataComponent> component;
    QString packagePath;
    // Plain pointers into the package built in the constructor; nothing in this class deletes
    // them.
    Ptv::MVXData::Content::Group* folder = nullptr;
    MDLGraph* shader = nullptr;
    MDLGraph* model = nullptr;
    MDLGraphNode* node42 = nullptr;
    MDLGraphNode* node7 = nullptr;
    Ptv::MVXData::Content::GUIObject* guiObject = nullptr;
};

} // namespace

TEST_F(ModuleDataComponentTest, BuildsObjectUrlsOfGraphsAndNodes)
{
    // The package hangs in the packages list under the dependency uid that
    // the list gave it; every object URL carries it.
    const unsigned dependency =
        Ptv::MVXDataControl::UrlTools::getDependencyUid(Ptv::MVXDataControl::UrlTools::getObjectUrl(folder));
    // A uid of 0 would mean that the package has no place in the list, and every URL expected
    // below would be pointless.
    ASSERT_NE(dependency, 0u);
    const QString uid = QString::number(dependency);
    // URLs are compared as whole strings, so the order of the query items counts too. A GUI object
    // gets the URL of its graph and a folder gets its own, but both are reported as not
    // recognised: the URL alone does not tell a caller that the object was understood.
    const struct
    {
        const char* what;
        Ptv::Data::BaseObject* object;
        QString url;
        bool recognised;
    } cases[] = {
        {"graph", shader, "pkg:///lib/shader?dependency=" + uid, true},
        {"node", node42, "pkg:///lib/shader?MDLNodeUidParam=42&dependency=" + uid + "&typeParam=MDLNodeType", true},
        {"other node", node7, "pkg:///lib/shader?MDLNodeUidParam=7&dependency=" + uid + "&typeParam=MDLNodeType",
         true},
        {"folder", folder, "pkg:///lib?dependency=" + uid, false},
        {"GUI object", guiObject, "pkg:///lib/shader?dependency=" + uid, false},
    };
    for (const auto& entry : cases) {
        // Set to the opposite of what is expected, so a call that leaves the flag unwritten fails
        // the check.
        bool recognised = !entry.recognised;
        EXPECT_EQ(component->buildUrl(ObjectBox(entry.object), &recognised), entry.url) << entry.what;
        EXPECT_EQ(recognised, entry.recognised) << entry.what;
    }
    // The flag may be left out.
    EXPECT_EQ(component->buildUrl(ObjectBox(shader), nullptr), cases[0].url);
}

// The graph is passed in as a box and the query picks an object inside it. When nothing matches, a
// graph with the custom implementation answers with itself and the model graph with null.
TEST_F(ModuleDataComponentTest, ParsesTheQueryOfAGraphUrl)
{
    // 4294967338 is 2 to the power of 32 plus 42. A parser that cut the number down to 32 bits
    // would find node 42 instead of rejecting it. Leading zeros are harmless: 0042 is still
    // decimal 42.
    const struct
    {
        const char* url;
        MDLGraph* graph;
        Ptv::Data::BaseObject* expected;
    } cases[] = {
        {"pkg:///lib/shader?MDLNodeUidParam=42&typeParam=MDLNodeType", shader, node42},
        {"pkg:///lib/shader?MDLNodeUidParam=7&typeParam=MDLNodeType", shader, node7},
        {"pkg:///lib/shader?GuiObjectUidParam=9&typeParam=GUIObjectType", shader, guiObject},
        // No match, no query or another type: the custom graph itself.
        {"pkg:///lib/shader?MDLNodeUidParam=5&typeParam=MDLNodeType", shader, shader},
        {"pkg:///lib/shader?MDLNodeUidParam=x&typeParam=MDLNodeType", shader, shader},
        // Only a decimal unsigned number names a node: no sign, no blank,
        // nothing beyond 32 bits.
        {"pkg:///lib/shader?MDLNodeUidParam=+42&typeParam=MDLNodeType", shader, shader},
        {"pkg:///lib/shader?MDLNodeUidParam= 42&typeParam=MDLNodeType", shader, shader},
        {"pkg:///lib/shader?MDLNodeUidParam=42 &typeParam=MDLNodeType", shader, shader},
        {"pkg:///lib/shader?MDLNodeUidParam=4294967338&typeParam=MDLNodeType", shader, shader},
        {"pkg:///lib/shader?MDLNodeUidParam=0042&typeParam=MDLNodeType", shader, node42},
        {"pkg:///lib/shader?GuiObjectUidParam=+9&typeParam=GUIObjectType", shader, shader},
        {"pkg:///lib/shader", shader, shader},
        {"pkg:///lib/shader?typeParam=CompNodeType", shader, shader},
        // A graph of another kind answers only for its nodes.
        {"pkg:///model?MDLNodeUidParam=1&typeParam=MDLNodeType", model, model->nodes.itemAt(0)},
        {"pkg:///model?MDLNodeUidParam=2&typeParam=MDLNodeType", model, nullptr},
        {"pkg:///model", model, nullptr},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(component->parseUrl(ObjectBox(entry.graph), QString::fromUtf8(entry.url)), entry.expected)
            << entry.url;
    // An empty box has no graph to fall back on, so even a URL without a query gives null.
    EXPECT_EQ(component->parseUrl(ObjectBox(), QStringLiteral("pkg:///lib/shader")), nullptr);
    // GUI objects are looked up in module graphs only.
    EXPECT_EQ(component->parseUrl(ObjectBox(folder), QStringLiteral("pkg:///lib?GuiObjectUidParam=9&typeParam=GUIObjectType")),
              nullptr);
}

TEST_F(ModuleDataComponentTest, AnswersUidsAndEmptyCopiesForGraphsOnly)
{
    EXPECT_TRUE(component->isGraph(ObjectBox(shader)));
    EXPECT_FALSE(component->isGraph(ObjectBox(folder)));
    EXPECT_FALSE(component->isGraph(ObjectBox(node42)));
    // The right type is not enough for isGraph(): this graph lies in no package and is refused.
    MDLGraph detached;
    EXPECT_FALSE(component->isGraph(ObjectBox(&detached)));

    EXPECT_EQ(component->getUid(ObjectBox(shader)), 42u);
    EXPECT_EQ(component->getUid(ObjectBox(folder)), 0u);
    // The node's own uid is 42, yet the answer is 0, because this component speaks for graphs and
    // not for what they contain.
    EXPECT_EQ(component->getUid(ObjectBox(node42)), 0u);

    EXPECT_EQ(component->findItem(shader, 42).get(), shader);
    // findItem() compares the uid of the given item itself. Node 7 inside the shader is not found,
    // and neither is the shader when the search starts at its folder.
    EXPECT_FALSE(component->findItem(shader, 7));
    EXPECT_FALSE(component->findItem(folder, 42)); // no search below the item

    // The caller owns the new object. It has the type of the original but neither its nodes nor
    // its identifier.
    std::unique_ptr<Ptv::Data::BaseObject> copy(component->createEmptyObject(ObjectBox(shader)));
    const auto* emptyGraph = dynamic_cast<const MDLGraph*>(copy.get());
    ASSERT_NE(emptyGraph, nullptr);
    EXPECT_TRUE(emptyGraph->nodes.empty());
    EXPECT_TRUE(emptyGraph->identifier.value().empty());
    EXPECT_EQ(component->createEmptyObject(ObjectBox(folder)), nullptr);
    EXPECT_EQ(component->createEmptyObject(ObjectBox(node42)), nullptr);

    // The package's uid dictionary finds graphs through the component.
    auto* dictionary = Ptv::MVXDataControl::PackageUidsDictionary::get(ObjectBox(shader));
    // The dictionary belongs to the package, so one reached through the shader also knows the uid
    // of the model graph.
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->findItem(42).get(), shader);
    EXPECT_EQ(dictionary->getUid(ObjectBox(model)), 44u);
}

TEST_F(ModuleDataComponentTest, FileUrlsNameGraphsInsideTheirPackageFile)
{
    // A file URL is the path of the package file followed by the graph's uid, as in lib.mvx/42. It
    // uses the uid and not the identifier, and both directions must agree on this.
    const QUrl shaderUrl = component->getQUrlFromBox(ObjectBox(shader));
    EXPECT_EQ(shaderUrl, QUrl::fromLocalFile(packagePath + QStringLiteral("/42")));
    EXPECT_EQ(component->getBoxFromQUrl(shaderUrl).get(), shader);
    EXPECT_EQ(component->getBoxFromQUrl(QUrl::fromLocalFile(packagePath + QStringLiteral("/44"))).get(), model);
    // Asking for the URL made the graph's controller and marked it
    // initialised.
    const auto* controller =
        Zel::ModuleDataControl::ModuleGraphController::findController(ObjectBox(shader));
    ASSERT_NE(controller, nullptr);
    // getQUrlFromBox() is therefore more than a plain query: it leaves a controller behind, which
    // later calls can find.
    EXPECT_TRUE(controller->isInitialized());
    // Objects without module graph controller have none.
    EXPECT_TRUE(component->getQUrlFromBox(ObjectBox(node42)).isEmpty());
    EXPECT_TRUE(component->getQUrlFromBox(ObjectBox(folder)).isEmpty());
    // An object of another kind gives an empty URL silently. A warning is reserved for real
    // failures, such as an empty box or a detached graph.
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(QLatin1Char('\n')).toStdString();
}

// Each failure must give an empty result and exactly one warning that names the step that failed:
// reading the uid, finding the package or finding the graph.
TEST_F(ModuleDataComponentTest, FileUrlFailuresAreWarnings)
{
    MDLGraph detached;
    // The lambdas capture by reference and run in the loop below, not while the table is built, so
    // each warning falls into its own row. The folder's uid 3 exists, but it does not belong to a
    // graph and is treated like the unknown uid 99.
    const struct
    {
        const char* what;
        std::function<bool()> fails;
        const char* warning;
    } cases[] = {
        {"name not a number",
         [&] { return !component->getBoxFromQUrl(QUrl::fromLocalFile(packagePath + QStringLiteral("/shader"))); },
         "Couldn't extract graphUid from url !"},
        {"no such package",
         [&] {
             return !component->getBoxFromQUrl(
                 QUrl::fromLocalFile(QDir(services.folder.path()).filePath(QStringLiteral("other.mvx/42"))));
         },
         "Package cannot be found !"},
        {"uid of a folder",
         [&] { return !component->getBoxFromQUrl(QUrl::fromLocalFile(packagePath + QStringLiteral("/3"))); },
         "Graph cannot be found !"},
        {"uid of nothing",
         [&] { return !component->getBoxFromQUrl(QUrl::fromLocalFile(packagePath + QStringLiteral("/99"))); },
         "Graph cannot be found !"},
        {"empty box", [&] { return component->getQUrlFromBox(ObjectBox()).isEmpty(); },
         "Can't get url from invalid box."},
        {"detached graph", [&] { return component->getQUrlFromBox(ObjectBox(&detached)).isEmpty(); },
         "Can't get url from invalid box."},
    };
    for (const auto& entry : cases) {
        // Must come before the call: the check expects a list with one warning, and lines left
        // from the row before would break it.
        services.log->lines.clear();
        EXPECT_TRUE(entry.fails()) << entry.what;
        EXPECT_EQ(warnings(), QStringList{QString::fromUtf8(entry.warning)}) << entry.what;
    }
}

TEST_F(ModuleDataComponentTest, WithoutPackagesListTheGraphHasNoFileUrl)
{
    // Takes the packages list out of the component table while the package itself lives on in the
    // fixture. The graph is still valid, but the path of its package file can no longer be found.
    Ptv::Core::ComponentsTable::removeComponent(Ptv::Core::ComponentsTable::instance(), services.packages);
    EXPECT_TRUE(component->getQUrlFromBox(ObjectBox(shader)).isEmpty());
    EXPECT_EQ(warnings(), QStringList{QStringLiteral("Package url is empty !")});
}

// Without a definition there are no modules to search, so a built-in name and an empty one both
// give an empty type instead of failing.
TEST(ModuleDataComponent, TypeNamesResolveToNothingWithoutGraphDefinition)
{
    UrlTestDataComponent component;
    EXPECT_TRUE(component.getTypeFromString("float").isEmpty());
    EXPECT_TRUE(component.getTypeFromString("").isEmpty());
}

TEST(ModuleDataComponent, TypeNamesResolveInTheFirstModuleThatNamesThem)
{
    using Ptv::Module::Type;
    const auto first = std::make_shared<Ptv::Module::Module>("::a", "/a.mdl");
    const auto second = std::make_shared<Ptv::Module::Module>("::b", "/b.mdl");
    // Builds an enum with the items item0, item1 and so on. The number of items lets two enums of
    // the same name differ in content.
    auto enumDesc = [](const std::string& name, int items) {
        auto desc = std::make_shared<Ptv::Module::EnumDesc>(name);
        for (int i = 0; i < items; ++i)
            desc->addItem("item" + std::to_string(i), i);
        return desc;
    };
    const Type onlyInSecond = Type::makeEnum(enumDesc("::b::mode", 1));
    second->getTypes().add(onlyInSecond);
    // Both modules name a "::shared::kind": the manager's first module wins.
    const Type firstShared = Type::makeEnum(enumDesc("::shared::kind", 2));
    const Type secondShared = Type::makeEnum(enumDesc("::shared::kind", 3));
    first->getTypes().add(firstShared);
    second->getTypes().add(secondShared);
    // The two types must have the same text, or the lookup below would not be ambiguous and the
    // test would prove nothing about which module wins.
    ASSERT_EQ(firstShared.toString(), secondShared.toString());

    const auto definition = ModuleGraphFixture::makeDefinition({first, second});
    ModuleGraphFixture::TestDataComponent component(definition);

    const Type mode = component.getTypeFromString(onlyInSecond.toString());
    EXPECT_EQ(mode.getKind(), Type::KindEnum);
    // Only module "::b" has this type, so the search must go on when the other module does not
    // know the name.
    EXPECT_EQ(mode, onlyInSecond);

    // The order is read from the manager and not assumed to be the order in which the modules were
    // passed in. Returning true keeps the walk going, so that both names are collected.
    std::vector<std::string> order;
    definition->getModuleMgr()->forAllModules([&](const std::weak_ptr<Ptv::Module::Module>& module) {
        order.push_back(module.lock()->getName());
        return true;
    });
    ASSERT_EQ(order.size(), 2u);
    const Type shared = component.getTypeFromString(firstShared.toString());
    // Both candidates have the same name, so the check compares the enum descriptions, which are
    // separate objects with 2 and 3 items.
    EXPECT_EQ(shared.getMeta(), (order.front() == "::a" ? firstShared : secondShared).getMeta());

    // Exact, case-sensitive names; built-in type names are not module types.
    std::string upper = onlyInSecond.toString();
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char may have.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(component.getTypeFromString(upper).isEmpty());
    EXPECT_TRUE(component.getTypeFromString("float").isEmpty());
    EXPECT_TRUE(component.getTypeFromString("").isEmpty());

    // A definition without module manager resolves nothing.
    const auto bare = std::make_shared<Ptv::Module::GraphDefinition>("bare");
    // The name asked for was resolved above with a full definition, so the empty answer comes from
    // the missing module manager and not from a bad name.
    EXPECT_TRUE(ModuleGraphFixture::TestDataComponent(bare).getTypeFromString(mode.toString()).isEmpty());
}
