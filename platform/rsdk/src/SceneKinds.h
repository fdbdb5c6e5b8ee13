#pragma once

// The scene element kinds that carry a payload of their own, each in its
// own file, and what import and export ask of them.

#include "platform/rsdk/src/Element.h"
#include "platform/rsdk/src/SceneText.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace rsdk::impl {

/// A scene element kind of the stand-in.
class SceneKindElement : public ElementData
{
public:
    /// Writes the kind's own lines of the scene text, each ending in a line
    /// feed.
    virtual void writeLines(std::ostream& out) const;
    /// Reads one of the kind's own lines (its tokens after the keyword);
    /// false when it is not one of them or does not fit.
    virtual bool readLine(const std::string& keyword, SceneTokens& tokens);
    /// Names of the elements an export follows from this one.
    virtual std::vector<std::string> references() const;
};

/// A new element of a scene kind type name of the stand-in ("Options",
/// "Camera", "Instance", "Group", "Scene", "Triangle_mesh", "Light",
/// "Image", "Lightprofile", "Bsdf_measurement"), null for any other.
std::shared_ptr<ElementData> createSceneKindElement(const std::string& typeName);

// Makers of each kind (one file each).
std::shared_ptr<SceneKindElement> makeOptionsElement();
std::shared_ptr<SceneKindElement> makeCameraElement();
std::shared_ptr<SceneKindElement> makeInstanceNodeElement();
std::shared_ptr<SceneKindElement> makeGroupElement();
std::shared_ptr<SceneKindElement> makeSceneDescElement();
std::shared_ptr<SceneKindElement> makeTriangleMeshElement();
std::shared_ptr<SceneKindElement> makeLightElement();
std::shared_ptr<SceneKindElement> makeImageElement();
std::shared_ptr<SceneKindElement> makeLightprofileElement();
std::shared_ptr<SceneKindElement> makeBsdfMeasurementElement();

/// The code of a check of an element name against the holder's view: 0
/// visible and not more private; -2 not visible; -3 more private. Views
/// without a transaction accept any name.
std::int32_t checkElementName(const ElementViewBase& holder, const std::string& name);

/// A relative path looked up in the resource paths of the configurations;
/// an absolute one as it is. Empty when no file is found.
std::string resolveResourceFile(const ElementViewBase& view, const std::string& path);

} // namespace rsdk::impl
