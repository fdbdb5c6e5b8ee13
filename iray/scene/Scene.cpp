/*
 * Keeps a scene's state twice: as elements in the SDK's database, edited through transactions, and
 * as a list of the instances attached through the scene. Each change is made in the database
 * first, and the list or the camera member follows only once the SDK has accepted it, so a refused
 * edit leaves them untouched. Opening a write can run slots that destroy the scene, so the edits
 * check that it is still alive before they touch a member again. Import reads a file into the
 * current scope, builds a scene around the names it reports, and then attaches the root group's
 * instances one by one through the same calls that other users make.
 */
#include "iray/scene/Scene.h"

#include "platform/SlotPositions.h"

#include "core/LifeGuard.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/scene/Instance.h"
#include "iray/scene/SceneElement.h"
#include "iray/scene/SceneEnvironmentController.h"
#include "iray/scene/SceneOptions.h"
#include "platform/rsdk/ImportExport.h"
#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/TypedData.h"

#include <QFileInfo>
#include <QPointer>
#include <QString>

#include <functional>
#include <unordered_map>

namespace Ptv::IRay {

namespace {

// Codes without a text, among them the 1 with which editGroup starts, give an empty string, and
// the caller then logs nothing.
std::string groupErrorText(std::int32_t result)
{
    switch (result) {
    case -1:
        return "Invalid parameters(NULL pointer).";
    case -2:
        return "There is no element with that name";
    case -3:
        return "The element can not be attached to the group because it is in a more private scope than the group.";
    default:
        return {};
    }
}

// Has one code more than the group's texts: -4, for a name that exists but is not an instance.
std::string cameraErrorText(std::int32_t result)
{
    switch (result) {
    case -1:
        return "Invalid parameters(NULL pointer).";
    case -2:
        return "There is no element with that name";
    case -3:
        return "The element can not be set as camera instance because it is in a more private scope than the scene.";
    case -4:
        return "The element is not an instance.";
    default:
        return {};
    }
}

// Called while the members are being initialised, since the group element needs its name at
// construction. A given name is used unchanged, which lets an import wrap an existing group.
// Otherwise "preview" gives "preview_rootgroup", which the database makes unique when there is a
// context with a database and which is used as it stands when there is none.
std::string rootGroupNameFor(Context* context, const std::string& sceneName, const std::string& given)
{
    if (!given.empty())
        return given;
    const auto names = context ? context->getDatabase().lock() : nullptr;
    return names ? names->makeUniqueElementName(sceneName + "_rootgroup") : sceneName + "_rootgroup";
}

/// The instances attached through a scene, in attachment order (an
/// instance once per attach). Detached entries leave a gap that a later
/// compaction closes, and each instance's entries are found through a hash,
/// so that a detach costs the same whatever the list's length.
class AttachedInstances
{
public:
    void append(const std::shared_ptr<Instance>& instance)
    {
        // The position is recorded before the push, while the size is still the index that the new
        // entry will get.
        keepPosition(instance.get(), m_slots.size());
        m_slots.push_back(instance);
        ++m_live;
    }
    /// Drops the first entry of the instance; false when it has none.
    bool remove(const Instance* instance)
    {
        const auto found = m_positions.find(instance);
        if (found == m_positions.end())
            return false;
        // The slot is emptied, not erased: erasing would shift the entries behind it and make
        // their recorded positions wrong. An instance attached twice loses its earlier entry and
        // keeps the later one.
        m_slots[found->second.first].reset();
        if (!found->second.dropFirst())
            m_positions.erase(found);
        --m_live;
        // Closes the gaps once fewer than half of the slots are live, so the cost is spread over
        // many detaches. With 100 slots, the detach that leaves 49 live compacts, as 49 < 50.
        // Lists of up to 64 slots wait for the next call of list().
        if (m_slots.size() > 64 && m_live < m_slots.size() / 2)
            compact();
        return true;
    }
    void clear()
    {
        m_slots.clear();
        m_positions.clear();
        m_live = 0;
    }
    // The result has no null entries, so callers may use each one unchecked. The reference shows
    // the live list: a later append may move its storage, and a later remove may leave a null in
    // it, so it should not be held across either.
    const Scene::InstanceList& list()
    {
        if (m_live != m_slots.size())
            compact();
        return m_slots;
    }

private:
    using Positions = Ptv::Platform::SlotPositions;

    void keepPosition(const Instance* instance, std::size_t position)
    {
        // The first position of an instance creates its record and further ones queue up behind
        // it. Positions come in rising order, from append as well as from compact, so the record's
        // first is the earliest entry.
        const auto [found, added] = m_positions.try_emplace(instance, Positions{position, {}, 0});
        if (!added)
            found->second.later.push_back(position);
    }

    // Rebuilds the positions along with the slots, because each index behind a gap changes. For
    // example, [A, gap, B, A] becomes [A, B, A], with A at 0 and 2 and B at 1. The order of
    // attachment is kept.
    void compact()
    {
        Scene::InstanceList slots;
        slots.reserve(m_live);
        m_positions.clear();
        m_positions.reserve(m_live);
        for (auto& instance : m_slots) {
            if (!instance)
                continue;
            // Must come before the move, which leaves the old pointer null.
            keepPosition(instance.get(), slots.size());
            slots.push_back(std::move(instance));
        }
        m_slots = std::move(slots);
    }

    // A null slot is a detached entry.
    Scene::InstanceList m_slots;
    // An instance has a record here as long as a slot holds it, so a raw pointer is enough as the
    // key.
    std::unordered_map<const Instance*, Positions> m_positions;
    // The number of slots that are not null; when it equals the size of m_slots there is no gap to
    // close.
    std::size_t m_live = 0;
};

} // namespace

// The members are destroyed in reverse order of declaration, so moving one changes what is still
// there when another goes.
class Scene::Data
{
public:
    Data(Context* context, const std::string& name, std::shared_ptr<SceneOptions> sceneOptions,
         const std::string& rootGroupName)
        : context(context), scene(context, name, "Scene"),
          rootGroup(context, rootGroupNameFor(context, name, rootGroupName), "Group"),
          metadata(std::make_shared<MetadataDict>()),
          options(sceneOptions ? std::move(sceneOptions)
                               : (context ? context->getSceneOptions().lock() : std::shared_ptr<SceneOptions>()))
    {
        // Asked before ensureElement, after which the answer would be yes in either case; it also
        // decides below whether the environment gets its defaults.
        const bool groupExisted = rootGroup.exists();
        if (!groupExisted)
            rootGroup.ensureElement();
        if (!scene.exists())
            createSceneElement();
        // The openings above may have ended the context in a slot: the
        // member follows it.
        environment = std::make_shared<SceneEnvironmentController>(this->context.data(), name);
        // A scene around an existing (imported) root group keeps its
        // environment.
        if (!groupExisted)
            environment->resetToDefaults();
    }

    bool createSceneElement()
    {
        // Opened for the scene element: a slot of the opening may end it
        // (and the scene with it).
        TransactionGuard guard = scene.openCounted();
        if (!guard.isValid())
            return false;
        bool made = scene.create(guard.get());
        if (made) {
            scene.get()->set_options(options ? options->getName().c_str() : "");
            scene.get()->set_rootgroup(rootGroup.getName().c_str());
            made = scene.store(guard.get());
        }
        // A failure of the create or of the store drops the whole transaction, so no half-made
        // scene element stays behind.
        if (!made)
            guard.abort();
        return made;
    }

    /// Runs `edit` on the editable root group; logs the group texts of a
    /// refused call. The transaction aborts when `edit` fails.
    bool editGroup(const std::function<std::int32_t(rsdk::IGroup*)>& edit)
    {
        // Starts as a failure, so that a write which never gets to run the edit is not taken for a
        // success. No text belongs to 1, so this case logs nothing here.
        std::int32_t result = 1;
        const Core::LifeGuard alive(rootGroup.life()); // the write's opening may end the scene
        rootGroup.writeElement([&](rsdk::IGroup* group) {
            result = edit(group);
            return result == 0;
        });
        // Up to this point only locals are used. When the scene is gone the answer is false, even
        // if the edit itself went through, which tells the callers not to touch m_data.
        if (!alive)
            return false;
        if (result != 0) {
            const std::string text = groupErrorText(result);
            if (!text.empty())
                rootGroup.logError(text);
        }
        return result == 0;
    }

    // Turns null by itself when the context is destroyed.
    QPointer<Context> context;
    // Held apart from the list: detaching the instance does not clear it here.
    std::shared_ptr<Instance> cameraInstance;
    AttachedInstances instances;
    SceneElement<rsdk::IScene> scene;
    SceneElement<rsdk::IGroup> rootGroup;
    // Released in the order options, environment, metadata, before the
    // root group and the scene elements.
    std::shared_ptr<MetadataDict> metadata;
    std::shared_ptr<SceneEnvironmentController> environment;
    std::shared_ptr<SceneOptions> options;
};

Scene::Scene(Context* context, const std::string& name, std::shared_ptr<SceneOptions> options,
             const std::string& rootGroupName)
    : m_data(new Data(context, name, std::move(options), rootGroupName))
{
}

Scene::~Scene()
{
    // The instances are let go while the root group and scene elements still exist. Left to the
    // destructor of Data, they would go last, as they are declared before those elements.
    m_data->cameraInstance.reset();
    m_data->instances.clear();
    delete m_data;
}

bool Scene::attachInstance(const std::shared_ptr<Instance>& instance)
{
    if (!instance)
        return false;
    if (!m_data->editGroup([&](rsdk::IGroup* group) { return group->attach(instance->getName().c_str()); }))
        return false;
    m_data->instances.append(instance);
    return true;
}

bool Scene::attachInstances(const InstanceList& instances)
{
    // Checked for the whole list first, so that a null entry fails before a transaction is opened.
    for (const auto& instance : instances) {
        if (!instance)
            return false;
    }
    // The first refusal ends the loop and aborts the transaction, which also undoes the attaches
    // before it. If the second of three returns -2, its text is logged, the group keeps none of
    // them and nothing is appended. An empty list succeeds.
    if (!m_data->editGroup([&](rsdk::IGroup* group) {
            for (const auto& instance : instances) {
                const std::int32_t result = group->attach(instance->getName().c_str());
                if (result != 0)
                    return result;
            }
            return 0;
        }))
        return false;
    for (const auto& instance : instances)
        m_data->instances.append(instance);
    return true;
}

bool Scene::detachInstance(const std::shared_ptr<Instance>& instance)
{
    if (!instance)
        return false;
    if (!m_data->editGroup([&](rsdk::IGroup* group) { return group->detach(instance->getName().c_str()); }))
        return false;
    // The group is edited by name but the list is searched by pointer. Another Instance object
    // with the same name is therefore detached from the group, finds no entry here and gives
    // false.
    return m_data->instances.remove(instance.get());
}

// Does not attach the instance to the root group or list it; that takes an attach of its own. A
// null instance is refused, so the camera can be replaced but not cleared.
bool Scene::setCameraInstance(const std::shared_ptr<Instance>& instance)
{
    if (!instance)
        return false;
    std::int32_t result = 1;
    const Core::LifeGuard alive(m_data->scene.life()); // the write's opening may end the scene
    m_data->scene.writeElement([&](rsdk::IScene* scene) {
        result = scene->set_camera_instance(instance->getName().c_str());
        return result == 0;
    });
    if (!alive)
        return false;
    if (result != 0) {
        const std::string text = cameraErrorText(result);
        if (!text.empty())
            m_data->scene.logError(text);
        return false;
    }
    m_data->cameraInstance = instance;
    // Sent after the member is set, so slots already read the new camera, and as the last step, so
    // nothing of the scene is used after they have run. It is also sent when the same instance is
    // set again.
    Q_EMIT signalCurrentCameraChanged();
    return true;
}

const std::shared_ptr<Instance>& Scene::getCameraInstance() const
{
    return m_data->cameraInstance;
}

const Scene::InstanceList& Scene::getInstances() const
{
    // May compact the list although the method is const, since m_data is only a pointer.
    return m_data->instances.list();
}

// Returns a copy, which later attaches and detaches leave alone. An instance attached twice
// appears twice.
Scene::InstanceList Scene::getCameraInstances() const
{
    InstanceList cameras;
    const InstanceList& instances = m_data->instances.list();
    cameras.reserve(instances.size());
    for (const auto& instance : instances) {
        if (instance->getCamera())
            cameras.push_back(instance);
    }
    return cameras;
}

const std::string& Scene::getName() const
{
    return m_data->scene.getName();
}

const std::string& Scene::getRootGroupName() const
{
    return m_data->rootGroup.getName();
}

const std::shared_ptr<SceneOptions>& Scene::getOptions() const
{
    return m_data->options;
}

const std::shared_ptr<SceneEnvironmentController>& Scene::getEnvironmentController() const
{
    return m_data->environment;
}

const std::shared_ptr<MetadataDict>& Scene::getMetadata() const
{
    return m_data->metadata;
}

// Escapes the characters that have a meaning of their own in a URI: '#' starts the fragment, '?'
// the query and '%' an escape. "/a/50%#1.mi" becomes "file:/a/50%25%231.mi". One pass over the
// input keeps the added '%' from being escaped again; other bytes, spaces included, pass
// unchanged.
std::string Scene::fileUri(const std::string& path)
{
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%')
            uri += "%25";
        else if (c == '#')
            uri += "%23";
        else if (c == '?')
            uri += "%3F";
        else
            uri += c;
    }
    return uri;
}

bool Scene::exportScene(const std::string& fileName) const
{
    const auto api = apiComponent<rsdk::IExport_api>(m_data->context);
    if (!api)
        return false;
    std::string name = fileName;
    // The length is tested first, because size() - 3 would wrap around for a shorter name. The
    // comparison is case-sensitive: "a.MI" becomes "a.MI.mi".
    if (name.size() < 3 || name.compare(name.size() - 3, 3, ".mi") != 0)
        name += ".mi";
    TransactionGuard reading = TransactionGuard::plain(*m_data->context);
    const std::string camera = m_data->cameraInstance ? m_data->cameraInstance->getName() : std::string();
    const std::string options = m_data->options ? m_data->options->getName() : std::string();
    const rsdk::Handle<const rsdk::IExport_result> result(api->export_scene(
        reading.get(), fileUri(name).c_str(), getRootGroupName().c_str(), camera.c_str(), options.c_str(), nullptr));
    if (!result)
        return false;
    if (result->get_error_number() != 0) {
        const auto logMgr = m_data->context->getLogMgr();
        for (std::size_t i = 0; logMgr && i < result->get_messages_length(); ++i) {
            const char* message = result->get_message(i);
            logMgr->log(message ? message : "", nullptr, 0);
        }
        return false;
    }
    return true;
}

Scene::SPtr Scene::importScene(Context* context, const std::string& name, const std::string& fileName)
{
    const auto api = apiComponent<rsdk::IImport_api>(context);
    if (!api)
        return {};
    // Only a regular file (or a link to one) is handed to the SDK: a FIFO
    // would block its read for good and a device would never end.
    if (!QFileInfo(QString::fromStdString(fileName)).isFile()) {
        if (const auto logMgr = context->getLogMgr()) {
            logMgr->log(("Fail to import MDL Module '" + fileName + "'").c_str(), nullptr, 1);
            logMgr->log(("The scene file '" + fileName + "' is not a regular file").c_str(), nullptr, 1);
        }
        return {};
    }
    // Declared outside the block because the import result they are copied from is released at its
    // end. The block also ends the import's transaction before the options and the scene below
    // open their own.
    std::string rootGroupName, optionsName, cameraName;
    {
        // The elements go into the current scope: a scope of its own per
        // import would hide what earlier imports brought.
        TransactionGuard guard(*context);
        if (!guard.isValid())
            return {};
        const rsdk::Handle<rsdk::IMap> importerOptions(
            static_cast<rsdk::IMap*>(guard->create("Map<Interface>")));
        const rsdk::Handle<rsdk::IBoolean> listElements(static_cast<rsdk::IBoolean*>(guard->create("Boolean")));
        if (listElements) {
            listElements->set_value(true);
            if (importerOptions)
                importerOptions->insert("list_elements", listElements.get());
        }
        const rsdk::Handle<const rsdk::IString> uri(api->convert_filename_to_uri(fileName.c_str()));
        const rsdk::Handle<const rsdk::IImport_result> result(api->import_elements(
            guard.get(), uri ? uri->get_c_str() : "", importerOptions.get(), nullptr));
        // A null result counts as a failure too, which is why the message loop tests it again.
        if (!result || result->get_error_number() != 0) {
            if (const auto logMgr = context->getLogMgr()) {
                logMgr->log(("Fail to import MDL Module '" + fileName + "'").c_str(), nullptr, 1);
                for (std::size_t i = 0; result && i < result->get_messages_length(); ++i) {
                    const char* message = result->get_message(i);
                    logMgr->log(message ? message : "", nullptr, 1);
                }
            }
            return {};
        }
        const auto text = [](const char* value) { return std::string(value ? value : ""); };
        rootGroupName = text(result->get_rootgroup());
        optionsName = text(result->get_options());
        cameraName = text(result->get_camera_inst());
    }
    // Without options in the file the pointer stays empty, and the scene falls back to the
    // context's options.
    auto options = optionsName.empty() ? std::shared_ptr<SceneOptions>()
                                       : std::make_shared<SceneOptions>(context, optionsName);
    auto scene = std::make_shared<Scene>(context, name, std::move(options), rootGroupName);
    // The names are gathered first and attached after the read has ended, since attachInstance
    // opens the same group for writing. They are copied into strings so that they do not depend on
    // the group staying open.
    std::vector<std::string> members;
    scene->m_data->rootGroup.readElement([&](const rsdk::IGroup* group) {
        TransactionGuard reading = TransactionGuard::plain(*context);
        for (std::size_t i = 0; i < group->get_length(); ++i) {
            const char* member = group->get_element(i);
            if (!member)
                continue;
            const rsdk::Handle<const rsdk::IInterface> element(reading->access(member));
            // Members of other types, such as nested groups, stay in the root group but do not
            // appear in the scene's list.
            if (element.as<const rsdk::IInstance>())
                members.emplace_back(member);
        }
        return true;
    });
    for (const std::string& member : members) {
        auto instance = std::make_shared<Instance>(context, member);
        scene->attachInstance(instance);
        // The camera is set only when it is a direct member of the root group. The signal goes out
        // before the caller has the scene, so the caller asks getCameraInstance instead.
        if (member == cameraName)
            scene->setCameraInstance(instance);
    }
    return scene;
}

} // namespace Ptv::IRay
