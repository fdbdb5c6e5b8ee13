// The scene graph read on four threads at once as the first thing done with
// a fresh scene once made: its closed-up lists, subtree counts and revisions
// and the global transforms of its locations are filled by the first read,
// and every thread must find what one thread finds alone.

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/SceneGraph/BasisMaterialDefinition.h"
#include "scene/SceneGraph/UniformColorMaterialDefinition.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/SceneGraph/VertexColorMaterialDefinition.h"
#include "scene/SceneGraph/WireframeMaterialDefinition.h"
#include "scene/SceneLoad/SceneLoader.h"
#include "scene/SceneLoad/SceneHandlerProviderMgr.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"
#include "scene/SceneLoad/SceneMgr.h"
#include "scene/SceneLoad/SceneReader.h"
#include "scene/SceneLoad/UrlSceneHandler.h"
#include "scene/SceneLoad/UrlSceneHandlerProvider.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/shaders/PredefinedUSDShader.h"
#include "scene/sync/SceneCache.h"
#include "scene/entities/LocationComponent.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;
namespace SceneLoad = Ptv::SceneLoad;

namespace {

// Gives the entity a location of its own and leaves the other three component places null. Such an
// entity is plain: it has no display, light or camera part, which is what sets it apart from the
// four made in freshSceneOfKinds.
Entity::SPtr entityNamed(const std::string& name)
{
    return std::make_shared<Entity>(QString::fromStdString(name), new LocationComponent, nullptr, nullptr, nullptr);
}

/// A scene of 40 entities of which every other one was removed, with four
/// child scenes of 10 entities (one child removed again, one with a
/// grandchild): its lists wait to be closed up and its counts to be made.
std::shared_ptr<Scene> freshScene()
{
    // Nothing in this function reads the scene back. A read added here, even a count for a check,
    // could fill what the threads are meant to fill first, and the rows would then test a scene
    // already used.
    auto scene = std::make_shared<Scene>();
    // Kept beside the scene so that the removals below can name their entities by pointer without
    // asking the scene for its list.
    std::vector<Entity::SPtr> entities;
    for (int i = 0; i < 40; ++i) {
        entities.push_back(entityNamed("e" + std::to_string(i)));
        scene->addEntity(entities.back());
    }
    // Removes e0, e2 and so on up to e38, which leaves the 20 odd ones, e1 to e39. Taking out
    // every other entity spreads the removals over the whole list instead of leaving them at one
    // end.
    for (int i = 0; i < 40; i += 2)
        scene->removeEntity(entities[size_t(i)]);
    // Holds the children so that two of them can still be reached by index below without reading
    // them back from the scene.
    std::vector<std::shared_ptr<Scene>> children;
    for (int c = 0; c < 4; ++c) {
        auto child = std::make_shared<Scene>();
        for (int i = 0; i < 10; ++i)
            child->addEntity(entityNamed("c" + std::to_string(c) + "e" + std::to_string(i)));
        // The child is added with its ten entities already in it. Child 3 changes again after it
        // was added, when it gets the grandchild, so a change below the root also happens once the
        // tree is joined.
        scene->addScene(child);
        children.push_back(child);
    }
    children[3]->addScene(std::make_shared<Scene>(entityNamed("g")));
    // Leaves children 0, 2 and 3. The whole tree then holds 20 + 3 * 10 + 1 = 51 entities, a
    // number the index loop of the getEntityAt row depends on; change that loop together with the
    // counts here.
    scene->removeScene(children[1]);
    return scene;
}

// Joins the names in list order, each followed by a comma, so a difference in order, length or
// content changes the text. A null entry is written as "null" instead of being followed, which
// makes an unfilled place show up in the comparison.
std::string namesOf(const std::vector<Entity::SPtr>& entities)
{
    std::string text;
    for (const Entity::SPtr& entity : entities)
        text += (entity ? entity->getName().toStdString() : std::string("null")) + ",";
    return text;
}

/// A read of a fresh scene, kept alive by the read.
std::function<std::string()> onFreshScene(std::function<std::string(const Scene&)> read)
{
    // The scene is made here, once, and not inside the returned function. The first call of that
    // function is therefore the first read, and all its calls and copies share one scene. To get
    // another fresh scene, onFreshScene itself has to be called again, which is why the rows wrap
    // it in a factory.
    const std::shared_ptr<Scene> scene = freshScene();
    return [scene, read] { return read(*scene); };
}


// Turns a yes or no into text, since a read answers with a string. Adding two flags joins them:
// two true values give "11", not 2.
std::string flag(bool value)
{
    return value ? "1" : "0";
}

/// A scene whose child holds a light, a camera, a mesh and an environment
/// among plain entities: the lists of each kind wait to be made.
std::shared_ptr<Scene> freshSceneOfKinds()
{
    // Starts from the 51 plain entities of freshScene, so the four special ones have to be picked
    // out from among others, and from a child scene instead of the root. The tree then holds 55
    // entities.
    auto scene = freshScene();
    auto child = std::make_shared<Scene>();
    // The place of the component in the constructor tells the kinds apart: a light is the fourth
    // argument and a camera the fifth, while the mesh and the environment below both use the third
    // and differ by the class of their component.
    child->addEntity(std::make_shared<Entity>("light", new LocationComponent, nullptr, new LightingComponent, nullptr));
    child->addEntity(std::make_shared<Entity>("camera", new LocationComponent, nullptr, nullptr, new CameraComponent));
    child->addEntity(std::make_shared<Entity>("mesh", new LocationComponent, new MeshDisplayComponent, nullptr, nullptr));
    child->addEntity(
        std::make_shared<Entity>("sky", new LocationComponent, new EnvironmentDisplayComponent, nullptr, nullptr));
    scene->addScene(child);
    return scene;
}

/// A scene cache of its own over a fresh scene of every kind (and the
/// scene, which it holds weakly).
struct Cache
{
    // The members are built before this body runs, so the cache exists and the scene is complete
    // when they are joined. Initializing belongs to the making of the object; the reads that
    // follow are the first requests for the lists.
    Cache() : scene(freshSceneOfKinds()) { cache.initialize(*scene); }
    // The owning pointer that keeps the scene alive during the reads. It is declared before the
    // cache, so it is destroyed after it, and the cache never outlives the scene it was
    // initialized with.
    std::shared_ptr<Scene> scene;
    SceneCache cache;
};

/// A loader of every "test" file: each read makes an empty scene.
class PlainLoader : public SceneLoad::SceneLoader
{
public:
    class Reader : public SceneLoad::SceneReader
    {
    public:
        // Makes a new scene from the options alone and never touches the device, so a caller may
        // pass one that is empty or not open. The scene is returned as a raw pointer made with
        // new.
        Scene* read(const Options& options, Ptv::Core::AbstractProgressManager*) override { return new Scene(options); }
    };
    // Decides by the format name alone; the options are not looked at. Any name other than exactly
    // "test" is refused.
    bool canLoad(const QByteArray& format, const Options&) override { return format == "test"; }
    // Each call makes a separate reader without state, so loads running at the same time share
    // nothing in this class.
    SceneLoad::SceneReader* createReader(QIODevice*, const QByteArray&) override { return new Reader; }
    std::vector<SceneLoad::SceneFormat> getSupportedFormats() override { return {{"Test scene", {"test"}}}; }
};

// Makes a manager that knows a single loader, so what it says about formats comes from
// PlainLoader, and the row that loads has to ask for the format "test".
std::shared_ptr<SceneLoad::SceneLoaderMgr> freshLoaders()
{
    return std::make_shared<SceneLoad::SceneLoaderMgr>(std::vector<SceneLoad::SceneLoader*>{new PlainLoader});
}

/// A handler of its own whose loads make a scene of one entity.
class PlainHandler : public SceneLoad::SceneHandler
{
public:
    // A fixed value, so the hash read through the registry is the same for each Registry made, and
    // the number itself can be compared as text.
    std::uint64_t computeContentHash() const override { return 7; }
    bool isValid() override { return true; }
    std::shared_ptr<Scene> loadScene(const Options&, const QSharedPointer<SceneLoad::SceneLoaderMgr>&,
                                     const QSharedPointer<Ptv::Core::AbstractProgressManager>&) override
    {
        // Each load makes a new scene with a new entity. Two loads differ by pointer but agree by
        // name, so the row that loads compares names.
        return std::make_shared<Scene>(entityNamed("loaded"));
    }
};

/// A registry of its own with one scene registered (not loaded yet).
struct Registry
{
    // Registering needs the registry to exist, and the initializers follow the order in which the
    // members are declared, not the order written here. The registry must therefore stay declared
    // before the token.
    Registry()
        : registry(QSharedPointer<SceneLoad::SceneMgr>::create())
        , token(registry->registerScene("first", std::make_shared<PlainHandler>()))
    {
    }
    QSharedPointer<SceneLoad::SceneMgr> registry;
    // Held for the whole life of the struct, so the registration's token is there during all
    // reads. Being declared last, it is released before this struct's pointer to the registry.
    std::shared_ptr<SceneLoad::SceneRegistrationToken> token;
};

/// A list of providers holding the URL provider.
struct Providers
{
    // The list is filled by its default initializer before this body runs, although it is declared
    // further down, so it is never null here.
    Providers() { list->addProvider(std::make_shared<SceneLoad::UrlSceneHandlerProvider>()); }
    std::shared_ptr<SceneLoad::SceneHandlerProviderMgr> list = std::make_shared<SceneLoad::SceneHandlerProviderMgr>(nullptr);
};

/// A file of a few bytes, and a handler of it.
struct FileHandler
{
    FileHandler()
    {
        // The file is written before the handler is made, so the handler never refers to a path
        // that has no file yet. The bytes are plain text and are not meant to be loaded: the rows
        // ask only for a hash and for validity.
        TestSupport::writeFile(folder.filePath("a.test"), "a scene");
        handler = std::make_shared<SceneLoad::UrlSceneHandler>(QUrl::fromLocalFile(folder.filePath("a.test")));
    }
    // Removes the folder and its file when destroyed. Members go in reverse order, so with the
    // folder declared first the file stays on disk until this struct has let go of its handler.
    QTemporaryDir folder;
    std::shared_ptr<SceneLoad::UrlSceneHandler> handler;
};

// Called inside the reads and not in their factories, so that reaching the registry is part of
// what the threads do at the same time. If a factory called it, the registry would be built before
// the threads started.
const PredefinedUSDShader& standardShader()
{
    return PredefinedUSDShader::get(PredefinedUSDShader::getRegistry(), PredefinedUSDShader::OstrelStandardMaterial);
}

/// The first input name of the standard material model's description.
TfToken firstInput(const PredefinedUSDShader& shader)
{
    TfToken first;
    // The callback returns false to end the walk after one name; the counting callbacks in the
    // rows return true to go on. With no inputs at all the callback never runs and the result is
    // the empty token.
    shader.forEachInput([&first](const TfToken& name, const PredefinedUSDShader::ShaderInputDesc&) {
        first = name;
        return false;
    });
    return first;
}

// Returns the names and not a number, in spite of its name. A list of the right length with the
// wrong entities, or with the right ones in another order, therefore still differs.
std::string countOf(const std::vector<Entity::SPtr>& entities)
{
    return namesOf(entities);
}

/// A chain of four locations, each moved along x by one, with two
/// instances at the end.
struct Chain
{
    // Links location 1 to 0, 2 to 1 and 3 to 2. The parent of the last is thus locations[2], and
    // the first has exactly one direct child, which the getChildren and forEachChild rows count.
    Chain()
    {
        for (int i = 0; i < 4; ++i) {
            locations.push_back(std::make_unique<LocationComponent>());
            Eigen::Matrix4f moved = Eigen::Matrix4f::Identity();
            // Entry (0, 3) is the x part of the translation. The product of four such matrices has
            // 4 there, while one local transform has 1, so a global transform that leaves out an
            // ancestor can be told from a full one.
            moved(0, 3) = 1.0f;
            locations.back()->setLocalTransform(moved);
            if (i > 0)
                locations.back()->setParent(locations[size_t(i - 1)].get());
        }
        // Only the last location gets instances, two of them, which is the size the
        // getInstanceTransforms row reads. The second differs from the first, so the two are not
        // interchangeable.
        locations.back()->setInstanceTransforms({Eigen::Matrix4f::Identity(), Eigen::Matrix4f::Identity() * 2.0f});
    }
    const LocationComponent& last() const { return *locations.back(); }
    const LocationComponent& first() const { return *locations.front(); }
    // Each location is allocated on its own because setParent is given a raw pointer to it.
    // Growing the vector moves the owning pointers but not the locations, so the parent pointers
    // stay good.
    std::vector<std::unique_ptr<LocationComponent>> locations;
};

// Each row gives an operation name, a factory for a new Chain and a read that answers with text.
// Where a value would say little, as with the hash or a pointer, the read compares two of them and
// answers with a flag, so the text does not depend on which chain was made.
std::vector<TestSupport::FirstUseRead> locationRows()
{
    using TestSupport::onFresh;
    return {
        onFresh("LocationComponent::getParent", std::make_shared<Chain>,
                [](const Chain& chain) { return flag(chain.last().getParent() == chain.locations[2].get()); }),
        onFresh("LocationComponent::getLocalTransform", std::make_shared<Chain>,
                [](const Chain& chain) { return std::to_string(chain.last().getLocalTransform()(0, 3)); }),
        onFresh("LocationComponent::getGeometricTransform", std::make_shared<Chain>,
                [](const Chain& chain) { return std::to_string(chain.last().getGeometricTransform()(0, 0)); }),
        onFresh("LocationComponent::getInstanceTransforms", std::make_shared<Chain>,
                [](const Chain& chain) { return std::to_string(chain.last().getInstanceTransforms().size()); }),
        onFresh("LocationComponent::getChildren", std::make_shared<Chain>,
                [](const Chain& chain) { return std::to_string(chain.first().getChildren().size()); }),
        onFresh("LocationComponent::forEachChild", std::make_shared<Chain>,
                [](const Chain& chain) {
                    int count = 0;
                    // The callback counts and, since the count is above zero after the first step,
                    // always returns true, so the walk is not cut short. The same form is used in
                    // the other counting rows.
                    chain.first().forEachChild([&count](LocationComponent*) { return ++count > 0; });
                    return std::to_string(count);
                }),
        onFresh("LocationComponent::getGlobalTransform", std::make_shared<Chain>,
                [](const Chain& chain) { return std::to_string(chain.last().getGlobalTransform(true)(0, 3)); }),
        onFresh("LocationComponent::hash", std::make_shared<Chain>,
                [](const Chain& chain) { return flag(chain.last().hash() == chain.last().hash()); }),
        onFresh("LocationComponent::getEntity", std::make_shared<Chain>,
                [](const Chain& chain) { return flag(chain.last().getEntity() == nullptr); }),
    };
}

std::shared_ptr<UniformColorMaterialDefinition> freshUniformColor()
{
    // The channels all differ, so an answer taken from the wrong one shows: getColor is read by
    // its red, 0.25, and getUniformColor by its blue, 0.75. These values are exact in a float, so
    // their text has no rounding in it.
    return std::make_shared<UniformColorMaterialDefinition>(Ptv::Module::ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
}

// The rows follow the pattern of locationRows but build several kinds of object. Where the factory
// makes an int of 0, the read ignores it: predefined shaders live in a registry shared by the
// process, so there is no object to make fresh.
std::vector<TestSupport::FirstUseRead> moreRows()
{
    using TestSupport::onFresh;
    using S = Scene;
    return {
        onFresh("Scene::isRootScene", [] { return Scene::createRootScene(); },
                [](const S& scene) { return flag(scene.isRootScene()); }),
        onFresh("Scene::getLayerScene", [] { return Scene::createRootScene(); },
                [](const S& scene) {
                    // Asks twice and compares the pointers. A thread that got one layer scene and
                    // then another would answer "10" instead of "11".
                    const auto layer = scene.getLayerScene(Scene::GeoLayer);
                    return flag(layer != nullptr) + flag(layer == scene.getLayerScene(Scene::GeoLayer));
                }),
        onFresh("Scene::getOptions", freshScene, [](const S& scene) { return flag(scene.getOptions().forceMeshPreparation); }),
        onFresh("Scene::isUdim", freshScene, [](const S& scene) { return flag(scene.isUdim()); }),
        onFresh("Scene::getMetadata", freshScene, [](const S& scene) { return flag(scene.getMetadata() != nullptr); }),
        onFresh("Scene::getUSDStage", freshScene, [](const S& scene) { return flag(bool(scene.getUSDStage())); }),
        onFresh("Scene::getImpl", freshScene, [](const S& scene) { return flag(&scene.getImpl() == &scene.getImpl()); }),
        onFresh("Scene::getRevision", freshScene, [](const S& scene) { return flag(scene.getRevision() > 0); }),
        onFresh("Scene::drawRevision", freshScene,
                [](const S&) {
                    // Two draws are compared with each other because the numbers depend on how
                    // many were drawn before, by other scenes and by the other threads. Draws by
                    // others in between only widen the gap; the second must still be larger.
                    const auto first = Scene::drawRevision();
                    return flag(Scene::drawRevision() > first);
                }),
        onFresh("Scene::getVersionHash", freshScene,
                [](const S& scene) { return flag(scene.getVersionHash() == scene.getVersionHash()); }),
        onFresh("Scene::hash", freshSceneOfKinds,
                [](const S& scene) { return std::to_string(scene.hash() == scene.hash(Scene::HashFlags())); }),
        onFresh("Scene::findEntityByName", freshSceneOfKinds,
                [](const S& scene) {
                    // The camera sits in a child scene and not in the root, so it is found only if
                    // the search goes down the tree. A null result becomes "-", which no entity
                    // here is named.
                    const auto found = scene.findEntityByName("camera");
                    return found ? found->getName().toStdString() : std::string("-");
                }),
        onFresh("Scene::forAllEntities", freshSceneOfKinds,
                [](const S& scene) {
                    std::string text;
                    scene.forAllEntities(
                        [&text](const Entity::SPtr& entity) {
                            // The names are added in the order of the visit, so the answer covers
                            // the order as well as the set of entities. The text belongs to this
                            // one call, so threads do not write to the same string.
                            text += entity->getName().toStdString() + ",";
                            return true;
                        },
                        true);
                    return text;
                }),
        onFresh("Scene::forAllScenes", freshSceneOfKinds,
                [](const S& scene) {
                    // Below the root there are five scenes: the three children left, the
                    // grandchild, and the child that holds the special kinds.
                    int count = 0;
                    scene.forAllScenes([&count](const std::shared_ptr<Scene>&) { return ++count > 0; });
                    return std::to_string(count);
                }),
        onFresh("Scene::getLightEntities", freshSceneOfKinds, [](const S& scene) { return countOf(scene.getLightEntities()); }),
        onFresh("Scene::getCameraEntities", freshSceneOfKinds,
                [](const S& scene) { return countOf(scene.getCameraEntities()); }),
        onFresh("Scene::getMeshEntities", freshSceneOfKinds, [](const S& scene) { return countOf(scene.getMeshEntities()); }),
        onFresh("Scene::getEnvironmentEntities", freshSceneOfKinds,
                [](const S& scene) { return countOf(scene.getEnvironmentEntities()); }),
        onFresh("SceneCache::getLightEntities", std::make_shared<Cache>,
                [](const Cache& cache) { return countOf(cache.cache.getLightEntities()); }),
        onFresh("SceneCache::getCameraEntities", std::make_shared<Cache>,
                [](const Cache& cache) { return countOf(cache.cache.getCameraEntities()); }),
        onFresh("SceneCache::getMeshEntities", std::make_shared<Cache>,
                [](const Cache& cache) { return countOf(cache.cache.getMeshEntities()); }),
        onFresh("SceneCache::getEnvironmentEntities", std::make_shared<Cache>,
                [](const Cache& cache) { return countOf(cache.cache.getEnvironmentEntities()); }),
        onFresh("MaterialDefinition::getColor", [] { return std::make_shared<UserMaterialDefinition>("id"); },
                [](const MaterialDefinition& material) { return std::to_string(material.getColor().a); }),
        onFresh("MaterialDefinition::getLabel", [] { return std::make_shared<UserMaterialDefinition>("id"); },
                [](const MaterialDefinition& material) { return material.getLabel().toStdString(); }),
        onFresh("UserMaterialDefinition::getColor", [] { return std::make_shared<UserMaterialDefinition>("id"); },
                [](const UserMaterialDefinition& material) { return std::to_string(material.getColor().a); }),
        onFresh("UserMaterialDefinition::getLabel", [] { return std::make_shared<UserMaterialDefinition>("id"); },
                [](const UserMaterialDefinition& material) { return material.getLabel().toStdString(); }),
        onFresh("UniformColorMaterialDefinition::getColor", freshUniformColor,
                [](const UniformColorMaterialDefinition& material) { return std::to_string(material.getColor().r); }),
        onFresh("UniformColorMaterialDefinition::getLabel", freshUniformColor,
                [](const UniformColorMaterialDefinition& material) { return material.getLabel().toStdString(); }),
        onFresh("BasisMaterialDefinition::getColor", std::make_shared<BasisMaterialDefinition>,
                [](const BasisMaterialDefinition& material) { return std::to_string(material.getColor().g); }),
        onFresh("BasisMaterialDefinition::getLabel", std::make_shared<BasisMaterialDefinition>,
                [](const BasisMaterialDefinition& material) { return material.getLabel().toStdString(); }),
        onFresh("WireframeMaterialDefinition::getColor", std::make_shared<WireframeMaterialDefinition>,
                [](const WireframeMaterialDefinition& material) { return std::to_string(material.getColor().g); }),
        onFresh("WireframeMaterialDefinition::getLabel", std::make_shared<WireframeMaterialDefinition>,
                [](const WireframeMaterialDefinition& material) { return material.getLabel().toStdString(); }),
        onFresh("VertexColorMaterialDefinition::getColor", std::make_shared<VertexColorMaterialDefinition>,
                [](const VertexColorMaterialDefinition& material) { return std::to_string(material.getColor().g); }),
        onFresh("VertexColorMaterialDefinition::getLabel", std::make_shared<VertexColorMaterialDefinition>,
                [](const VertexColorMaterialDefinition& material) { return material.getLabel().toStdString(); }),
        onFresh("UserMaterialDefinition::getId", [] { return std::make_shared<UserMaterialDefinition>("id"); },
                [](const UserMaterialDefinition& material) { return material.getId(); }),
        onFresh("UniformColorMaterialDefinition::getUniformColor",
                freshUniformColor,
                [](const UniformColorMaterialDefinition& material) { return std::to_string(material.getUniformColor().b); }),
        // The registry of predefined shaders is built on first use from any
        // thread: the first of these rows to run builds it.
        onFresh("PredefinedUSDShader::type", [] { return std::make_shared<int>(0); },
                [](int) { return std::to_string(standardShader().type()); }),
        onFresh("PredefinedUSDShader::metadata", [] { return std::make_shared<int>(0); },
                [](int) { return std::to_string(standardShader().metadata().getValues().size()); }),
        onFresh("PredefinedUSDShader::forEachInput", [] { return std::make_shared<int>(0); },
                [](int) {
                    int count = 0;
                    standardShader().forEachInput([&count](const TfToken&, const auto&) { return ++count > 0; });
                    return std::to_string(count);
                }),
        onFresh("PredefinedUSDShader::findShaderInputDesc", [] { return std::make_shared<int>(0); },
                [](int) {
                    const auto& shader = standardShader();
                    // The label is returned by value, so the answer does not depend on the
                    // description after the read ends.
                    return shader.findShaderInputDesc(firstInput(shader)).label;
                }),
        onFresh("PredefinedUSDShader::getInputName", [] { return std::make_shared<int>(0); },
                [](int) { return standardShader().getInputName(15).GetString(); }),
        onFresh("PredefinedUSDShader::isExtraProperty", [] { return std::make_shared<int>(0); },
                [](int) {
                    // Takes the name from the shader itself instead of writing one out, so the row
                    // keeps working when the inputs of the material change. The two rows that
                    // follow do the same.
                    const auto& shader = standardShader();
                    return flag(shader.isExtraProperty(firstInput(shader)));
                }),
        onFresh("PredefinedUSDShader::getPropertiesByFirstInput", [] { return std::make_shared<int>(0); },
                [](int) {
                    const auto& shader = standardShader();
                    return std::to_string(shader.getPropertiesByFirstInput(firstInput(shader)).size());
                }),
        onFresh("PredefinedUSDShader::getPropertiesBySecondInput", [] { return std::make_shared<int>(0); },
                [](int) {
                    const auto& shader = standardShader();
                    return std::to_string(shader.getPropertiesBySecondInput(firstInput(shader)).size());
                }),
        onFresh("PredefinedUSDShader::InputTable::find",
                [] {
                    // The table is filled in the factory, before any thread sees it, so the
                    // threads only look things up in it.
                    auto table = std::make_shared<PredefinedUSDShader::InputTable>();
                    PredefinedUSDShader::ShaderInputDesc desc;
                    desc.label = "A";
                    table->add("a", desc);
                    return table;
                },
                [](const PredefinedUSDShader::InputTable& table) {
                    // The result is a pointer that may be null, and "-" stands for not found. It
                    // cannot be mixed up with the label stored above, which is "A".
                    const auto* found = table.find(TfToken("a"));
                    return found ? found->label : std::string("-");
                }),
        onFresh("PredefinedUSDShader::InputTable::names",
                [] {
                    auto table = std::make_shared<PredefinedUSDShader::InputTable>();
                    // Two different names are added with empty descriptions, since this row counts
                    // names and never looks at what is stored under them.
                    table->add("a", {});
                    table->add("b", {});
                    return table;
                },
                [](const PredefinedUSDShader::InputTable& table) { return std::to_string(table.names().size()); }),
        onFresh("PredefinedUSDShader::ShaderInputDesc::isExtraProperty",
                [] { return std::make_shared<PredefinedUSDShader::ShaderInputDesc>(); },
                [](const PredefinedUSDShader::ShaderInputDesc& desc) { return flag(desc.isExtraProperty()); }),
        onFresh("SceneHandler::computeContentHash", std::make_shared<FileHandler>,
                [](const FileHandler& file) {
                    // Calls through the base class, so the row covers the virtual call that users
                    // of a SceneHandler make. The answer is "1" only when two hashes agree and a
                    // third call gives something other than 0.
                    const SceneLoad::SceneHandler& handler = *file.handler;
                    return flag(handler.computeContentHash() == handler.computeContentHash() && handler.computeContentHash() != 0);
                }),
        onFresh("SceneHandler::isValid", std::make_shared<FileHandler>,
                [](FileHandler& file) {
                    // isValid is not const in the interface, which is why this read takes its
                    // FileHandler by plain reference, unlike the row above.
                    SceneLoad::SceneHandler& handler = *file.handler;
                    return flag(handler.isValid());
                }),
        onFresh("SceneLoaderMgr::getSupportedFormats", freshLoaders,
                [](const SceneLoad::SceneLoaderMgr& loaders) { return std::to_string(loaders.getSupportedFormats().size()); }),
        onFresh("SceneLoaderMgr::sceneFormats", freshLoaders,
                [](const SceneLoad::SceneLoaderMgr& loaders) {
                    // value(0) gives a default-made entry when there is no format, so an empty
                    // list leads to a different text and not to an access out of range.
                    return loaders.sceneFormats().value(0).filterString().toStdString();
                }),
        // The registry loads on any thread, without its lock.
        onFresh("SceneLoaderMgr::loadScene", freshLoaders,
                [](const SceneLoad::SceneLoaderMgr& loaders) {
                    // Each call has a buffer of its own, so the threads share the manager but not
                    // a device. The buffer is never opened, which is enough here because
                    // PlainLoader's reader ignores it.
                    QBuffer device;
                    return flag(loaders.loadScene(&device, "test", Options(), {}) != nullptr);
                }),
        // It loads, which the other reads of the registry tell: it is
        // asked alone.
        TestSupport::unpaired(onFresh("SceneMgr::getOrLoadScene", std::make_shared<Registry>,
                                      [](const Registry& registry) {
                                          // The first call has the registered PlainHandler make
                                          // its scene, whose one entity gives the text "loaded,".
                                          // The names are compared and not the pointer, so the
                                          // answer is the same for each fresh Registry.
                                          const auto scene = registry.registry->getOrLoadScene("first");
                                          return scene ? namesOf(scene->getEntities()) : std::string("-");
                                      })),
        onFresh("SceneMgr::getScene", std::make_shared<Registry>,
                [](const Registry& registry) { return flag(registry.registry->getScene("first") == nullptr); }),
        onFresh("SceneMgr::isSceneLoaded", std::make_shared<Registry>,
                [](const Registry& registry) { return flag(registry.registry->isSceneLoaded("first")); }),
        onFresh("SceneMgr::getSceneHandler", std::make_shared<Registry>,
                [](const Registry& registry) { return flag(registry.registry->getSceneHandler("first") != nullptr); }),
        onFresh("SceneMgr::getSceneContentHash", std::make_shared<Registry>,
                [](const Registry& registry) { return std::to_string(registry.registry->getSceneContentHash("first")); }),
        onFresh("SceneMgr::isSceneHandlerValid", std::make_shared<Registry>,
                [](const Registry& registry) { return flag(registry.registry->isSceneHandlerValid("first")); }),
        onFresh("SceneMgr::getOptions", std::make_shared<Registry>,
                [](const Registry& registry) { return flag(registry.registry->getOptions().forceMeshPreparation); }),
        onFresh("SceneMgr::createSceneHandler", std::make_shared<Registry>,
                [](const Registry& registry) {
                    // The path is made up and only the making of a handler is asked for: the row
                    // does not load from it or ask whether it is valid.
                    return flag(registry.registry->createSceneHandler("file:///no/such/scene.usda") != nullptr);
                }),
        onFresh("SceneHandlerProviderMgr::createSceneHandler", std::make_shared<Providers>,
                [](const Providers& providers) {
                    // The list was given the URL provider by the Providers constructor, so there
                    // is a provider to ask for this file URL.
                    return flag(providers.list->createSceneHandler("file:///no/such/scene.usda") != nullptr);
                }),
        onFresh("SceneHandlerProviderMgr::forEachProvider", std::make_shared<Providers>,
                [](const Providers& providers) {
                    int count = 0;
                    providers.list->forEachProvider([&count](const auto&) { return ++count > 0; });
                    return std::to_string(count);
                }),
        onFresh("SceneMgr::forEachSceneHandlerProvider", std::make_shared<Registry>,
                [](const Registry& registry) {
                    int count = 0;
                    // Registry adds no provider, so this counts what a newly created SceneMgr has
                    // of its own.
                    registry.registry->forEachSceneHandlerProvider([&count](const auto&) { return ++count > 0; });
                    return std::to_string(count);
                }),
    };
}

// These rows are written out as a name and a factory, without onFresh. Calling the factory makes
// the scene and returns the read; calling the read then does the work. Keep anything that touches
// the scene's contents in the inner function, or it runs before the threads do.
std::vector<TestSupport::FirstUseRead> firstRows()
{
    return {
        {"Scene::getEntities", [] { return onFreshScene([](const Scene& scene) { return namesOf(scene.getEntities()); }); }},
        {"Scene::getScenes",
         [] {
             // The bar closes each child's names, so entities that moved from one child to the
             // next change the text even when the joined names stay the same. A null child is
             // written out, which makes a place left behind by the removed child visible.
             return onFreshScene([](const Scene& scene) {
                 std::string text;
                 for (const auto& child : scene.getScenes())
                     text += child ? namesOf(child->getEntities()) + "|" : std::string("null|");
                 return text;
             });
         }},
        {"Scene::getEntityCount",
         [] { return onFreshScene([](const Scene& scene) { return std::to_string(scene.getEntityCount()); }); }},
        {"Scene::getEntityAt",
         [] {
             return onFreshScene([](const Scene& scene) {
                 std::string text;
                 // Reads the indices 0, 3, 6 and so on up to 51, 18 in all. The tree holds 51
                 // entities, so its last index is 50 and the final step asks for one place past
                 // the end, which covers the answer for an index out of range too.
                 for (size_t i = 0; i < 52; i += 3) {
                     const Entity::SPtr& entity = scene.getEntityAt(i);
                     text += (entity ? entity->getName().toStdString() : std::string("-")) + ",";
                 }
                 return text;
             });
         }},
        {"Scene::getSubtreeRevision",
         [] {
             return onFreshScene([](const Scene& scene) {
                 // Revisions are drawn from one process-wide count: the
                 // answer is whether the subtree's is its largest.
                 std::uint64_t largest = scene.getRevision();
                 // Goes down one level only, because each child answers for its own subtree, the
                 // grandchild included. The children are asked before the scene itself, so the
                 // order of reads here is from the parts to the whole.
                 for (const auto& child : scene.getScenes())
                     largest = std::max(largest, child->getSubtreeRevision());
                 return std::string(scene.getSubtreeRevision() == largest ? "largest" : "other");
             });
         }},
        {"LocationComponent::getGlobalTransforms",
         [] {
             // A chain of eight locations, each moved along x by one; the
             // transforms of each are made from its parent's on first use.
             auto locations = std::make_shared<std::vector<std::unique_ptr<LocationComponent>>>();
             for (int i = 0; i < 8; ++i) {
                 locations->push_back(std::make_unique<LocationComponent>());
                 Eigen::Matrix4f moved = Eigen::Matrix4f::Identity();
                 moved(0, 3) = 1.0f;
                 locations->back()->setLocalTransform(moved);
                 // Twice the identity, so a result that takes the geometric transform in differs
                 // from one that does not.
                 locations->back()->setGeometricTransform(Eigen::Matrix4f::Identity() * 2.0f);
                 if (i > 0)
                     locations->back()->setParent((*locations)[size_t(i - 1)].get());
             }
             return std::function<std::string()>([locations] {
                 std::string text;
                 // Goes from the deepest location up to the root. The first request thus meets a
                 // chain in which no ancestor has been asked yet; starting at the root would have
                 // each parent ready before its child.
                 for (auto it = locations->rbegin(); it != locations->rend(); ++it) {
                     // The argument is false for the deepest location and true for the seven above
                     // it, so one read uses both forms of the call.
                     const auto& transforms = (*it)->getGlobalTransforms(it != locations->rbegin());
                     text += std::to_string(transforms.size()) + ":"
                             + std::to_string(transforms.empty() ? 0.0f : transforms.front()(0, 3)) + ",";
                 }
                 return text;
             });
         }},
    };
}

// Joins the three tables into one. The temporary vectors live until their loops end, so moving the
// rows out of them is allowed and saves copying the functions they hold.
std::vector<TestSupport::FirstUseRead> rows()
{
    std::vector<TestSupport::FirstUseRead> all = firstRows();
    for (auto& row : moreRows())
        all.push_back(std::move(row));
    for (auto& row : locationRows())
        all.push_back(std::move(row));
    return all;
}

// Carries no state of its own. The row arrives as the test parameter, and whatever is read comes
// from that row's factory.
class SceneFirstUseReads : public ::testing::TestWithParam<TestSupport::FirstUseRead>
{
};

} // namespace

// Runs once for each entry of the table, so a read that disagrees fails under its own name and
// does not hide the others. To cover a new operation, add a row to one of the tables; this body
// stays as it is.
TEST_P(SceneFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam(), 16);
}

INSTANTIATE_TEST_SUITE_P(SceneGraph, SceneFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<TestSupport::FirstUseRead>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique. An operation such as
                             // "Scene::getEntities" has colons, so it cannot be used unchanged.
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });
