/*
 * Ties the components of one scene node together and relays their dictionary's changes as the
 * entity's own signal. The constructor takes over the components and points each back at the
 * entity; the destructor takes them down in a fixed order. Copying, hashing and the kind queries
 * all work on the same four component slots, any of which may be null.
 */
#include "scene/SceneGraph/Entity.h"

#include <functional>
#include <utility>

#include <QCoreApplication>

#include "core/LifeGuard.h"
#include "core/MetadataDict.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/ComponentHash.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"

namespace Ptv::SceneGraph {

namespace {

// Registering the type under its fully qualified name, as written in the signal's signature, lets
// parameterChanged travel through queued connections.
const int entityParameterIdType =
    qRegisterMetaType<Entity::ParameterId>("Ptv::SceneGraph::Entity::ParameterId");

} // namespace

Entity::Entity(QString name, LocationComponent* location, DisplayComponent* display, LightingComponent* lighting,
               CameraComponent* camera, Ptv::Core::MetadataDict* metadata)
    : QObject(nullptr)
    , m_location(location)
    , m_display(display)
    , m_lighting(lighting)
    , m_camera(camera)
    , m_metadata(metadata ? metadata : new Ptv::Core::MetadataDict())
    , m_name(std::move(name))
{
    // Refers to the registration result, which nothing else reads.
    Q_UNUSED(entityParameterIdType);
    for (EntityComponent* component : std::initializer_list<EntityComponent*>{m_location, m_display, m_lighting,
                                                                              m_camera}) {
        // An empty slot is null and is skipped.
        if (component)
            component->m_entity = this;
    }
    // Signal to signal: a change in the dictionary is re-emitted with the same key, without a slot
    // in between.
    connect(m_metadata, &Ptv::Core::MetadataDict::metaDataChanged, this, &Entity::metaDataChanged);
}

Entity::~Entity()
{
    // Each pointer is cleared before its component goes: a component may
    // still announce on its way out (a location leaving its parent), and a
    // listener then finds the entity without what went before, but with
    // its dictionary (its prim path), which goes last.
    delete std::exchange(m_camera, nullptr);
    delete std::exchange(m_lighting, nullptr);
    delete std::exchange(m_display, nullptr);
    delete std::exchange(m_location, nullptr);
    // Last, because listeners called during the deletions above may still read the metadata.
    delete std::exchange(m_metadata, nullptr);
}

const char* Entity::getParameterIdName(ParameterId id)
{
    switch (id) {
    case All:
        return "all";
    case IsEnabled:
        return "is_enabled";
    }
    return "";
}

void Entity::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // Stored before the signal, so a listener that reads isEnabled sees the new value, and one
    // that sets the same value again returns early instead of recursing.
    m_enabled = enabled;
    Q_EMIT parameterChanged(IsEnabled);
}

void Entity::copyFrom(const Entity& other)
{
    // A listener of a component's announcement may end this entity, or the
    // other one: the copy stops there.
    const Ptv::Core::LifeGuard alive(this);
    // The other entity needs its own guard because its component pointers and flag are read again
    // after each announcement.
    const Ptv::Core::LifeGuard source(&other);
    const auto both = [&] { return alive && source; };
    // No check of the guards is needed here, as no listener has run yet. An empty slot of the
    // other entity is passed on as null.
    if (m_camera)
        m_camera->copyFrom(other.m_camera);
    if (both() && m_display)
        m_display->copyFrom(other.m_display);
    if (both() && m_lighting)
        m_lighting->copyFrom(other.m_lighting);
    if (both() && m_location)
        m_location->copyFrom(other.m_location);
    // The flag comes last, so its signal goes out once the components hold their copied values.
    if (both())
        setEnabled(other.m_enabled);
}

std::uint64_t Entity::hash() const
{
    // Metadata, bounds and transform stay out of the hash, so a change to them alone does not
    // alter it.
    std::uint64_t seed = hashCombine(0, hashBool(m_enabled));
    seed = hashCombine(seed, std::hash<QString>()(m_name));
    seed = hashCombine(seed, std::hash<QString>()(m_label));
    for (const EntityComponent* component : std::initializer_list<const EntityComponent*>{m_location, m_display,
                                                                                          m_lighting, m_camera}) {
        // An empty slot adds nothing to the seed.
        if (component)
            seed = hashCombine(seed, component->hash());
    }
    return seed;
}

QString Entity::getDisplayName() const
{
    if (!m_label.isEmpty())
        return m_label;
    QString text;
    // A display component of another kind does not count by itself: an entity with only that shows
    // "Entity" even if it has a name.
    if (m_camera || m_lighting || dynamic_cast<const EnvironmentDisplayComponent*>(m_display)
        || dynamic_cast<const MeshDisplayComponent*>(m_display) || m_location)
        text = m_name;
    if (text.isEmpty())
        text = QStringLiteral("Entity");
    // Translation goes by the text itself, so a name the catalogue lacks comes back unchanged. The
    // -1 means that no plural number applies.
    return QCoreApplication::translate("Ptv::Gui3D::Widget", text.toUtf8().constData(), nullptr, -1);
}

bool Entity::isEnvironment() const
{
    return dynamic_cast<const EnvironmentDisplayComponent*>(m_display) != nullptr;
}

bool Entity::isPointLight() const
{
    return m_lighting && m_lighting->getLightType() == 0;
}

bool Entity::isAmbientLight() const
{
    return m_lighting && m_lighting->getLightType() == 1;
}

bool Entity::isCamera() const
{
    return m_camera != nullptr;
}

bool Entity::isMesh() const
{
    return dynamic_cast<const MeshDisplayComponent*>(m_display) != nullptr;
}

} // namespace Ptv::SceneGraph
