#pragma once

#include "iray/materials/MetadataDict.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;
class Instance;
class SceneEnvironmentController;
class SceneOptions;

/// The renderer scene of a material preview: a "Scene" element and its root
/// "Group", the instances attached to the group through this object, the
/// camera instance and the options. Built around new elements, or imported
/// from a scene file and exported to a ".mi" file through the SDK.
class Scene : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<Scene>;
    using InstanceList = std::vector<std::shared_ptr<Instance>>;

    /// Empty options take the context's; an empty root group name is made
    /// unique from the scene name + "_rootgroup".
    Scene(Context* context, const std::string& name, std::shared_ptr<SceneOptions> options,
          const std::string& rootGroupName);
    ~Scene() override;

    /// The scene of a file's elements; empty (logged) when the import fails.
    static SPtr importScene(Context* context, const std::string& name, const std::string& fileName);

    bool attachInstance(const std::shared_ptr<Instance>& instance);
    /// All or none: a refused attach leaves the group and the list as they were.
    bool attachInstances(const InstanceList& instances);
    /// False when the SDK refuses or the instance was not in the list.
    bool detachInstance(const std::shared_ptr<Instance>& instance);
    bool setCameraInstance(const std::shared_ptr<Instance>& instance);
    const std::shared_ptr<Instance>& getCameraInstance() const;
    const InstanceList& getInstances() const;
    /// The listed instances whose item is a camera.
    InstanceList getCameraInstances() const;
    const std::string& getName() const;
    const std::string& getRootGroupName() const;
    const std::shared_ptr<SceneOptions>& getOptions() const;
    /// How the scene is lit by its environment; a new scene has the
    /// defaults written, an imported one keeps what it brought.
    const std::shared_ptr<SceneEnvironmentController>& getEnvironmentController() const;
    /// Free-form data of the scene's owner.
    const std::shared_ptr<MetadataDict>& getMetadata() const;
    /// Writes the scene to `fileName` (".mi" appended when missing); false
    /// when the SDK could not write it.
    bool exportScene(const std::string& fileName) const;

    /// The "file:" URI of a path, with '%', '#' and '?' escaped.
    static std::string fileUri(const std::string& path);

Q_SIGNALS:
    void signalCurrentCameraChanged();

private:
    class Data;
    Data* m_data;
};

} // namespace Ptv::IRay
