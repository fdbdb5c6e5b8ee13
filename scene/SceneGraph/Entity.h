#pragma once

#include <cstdint>
#include <memory>

#include <Eigen/Core>
#include <QObject>
#include <QString>

#include "scene/entities/BBox.h"

namespace Ptv::Core {
class MetadataDict;
}

namespace Ptv::SceneGraph {

class CameraComponent;
class DisplayComponent;
class LightingComponent;
class LocationComponent;

/// One node of the scene graph: a named Qt object owning up to four
/// components (location, display, lighting, camera) and a metadata
/// dictionary, with an enabled flag and an optional label shown instead of
/// the name. Scenes hold entities through `Entity::SPtr`.
class Entity : public QObject
{
    Q_OBJECT
public:
    using SPtr = std::shared_ptr<Entity>;

    enum ParameterId : std::int32_t
    {
        All = 0,
        IsEnabled = 1
    };

    /// Takes ownership of every component and of the dictionary (a null
    /// dictionary makes a new empty one) and sets each component's entity.
    Entity(QString name, LocationComponent* location, DisplayComponent* display, LightingComponent* lighting,
           CameraComponent* camera, Ptv::Core::MetadataDict* metadata = nullptr);
    /// Deletes the camera, lighting, display and location components, then
    /// the dictionary; a listener of a component announcing on its way out
    /// finds the components gone before it absent (null).
    ~Entity() override;

    LocationComponent* getLocationComponent() const { return m_location; }
    DisplayComponent* getDisplayComponent() const { return m_display; }
    LightingComponent* getLightingComponent() const { return m_lighting; }
    CameraComponent* getCameraComponent() const { return m_camera; }
    Ptv::Core::MetadataDict* getMetadataDict() const { return m_metadata; }

    const QString& getName() const { return m_name; }
    const QString& getLabel() const { return m_label; }
    void setLabel(QString label) { m_label = std::move(label); }

    bool isEnabled() const { return m_enabled; }
    /// Announces `IsEnabled` when the flag changes.
    void setEnabled(bool enabled);

    /// Each component this entity holds copies the other's component of the
    /// same slot (camera, display, lighting, location), then the enabled
    /// flag follows. Name, label, metadata, bounds and transform stay.
    void copyFrom(const Entity& other);
    /// Enabled flag, name, label and the component hashes (location,
    /// display, lighting, camera); stable within one run.
    std::uint64_t hash() const;
    /// The label untranslated when set; otherwise the translation (context
    /// "Ptv::Gui3D::Widget") of the name when the entity has a location,
    /// camera, lighting, mesh or environment component and a name, else of
    /// "Entity".
    QString getDisplayName() const;

    /// The kinds the USD synchronisation tells apart (several may hold):
    /// an environment display component; a lighting component of type 0
    /// (point) or 1 (ambient); a camera component; a mesh display component.
    bool isEnvironment() const;
    bool isPointLight() const;
    bool isAmbientLight() const;
    bool isCamera() const;
    bool isMesh() const;

    const Ptv::Maths::BBox& getBounds() const { return m_bounds; }
    const Eigen::Matrix4f& getTransform() const { return m_transform; }

    /// "all", "is_enabled", "" for other values.
    static const char* getParameterIdName(ParameterId id);

Q_SIGNALS:
    void parameterChanged(Ptv::SceneGraph::Entity::ParameterId id);
    void metaDataChanged(const QString& key);

private:
    LocationComponent* m_location;
    DisplayComponent* m_display;
    LightingComponent* m_lighting;
    CameraComponent* m_camera;
    Ptv::Core::MetadataDict* m_metadata;
    bool m_enabled = true;
    QString m_name;
    QString m_label;
    Ptv::Maths::BBox m_bounds;
    Eigen::Matrix4f m_transform = Eigen::Matrix4f::Identity();
};

} // namespace Ptv::SceneGraph

Q_DECLARE_METATYPE(Ptv::SceneGraph::Entity::ParameterId)
