#include "platform/rsdk/src/SceneKinds.h"

#include "platform/rsdk/src/Transaction.h"

#include <filesystem>
#include <functional>
#include <map>

namespace rsdk::impl {

void SceneKindElement::writeLines(std::ostream&) const
{
}

bool SceneKindElement::readLine(const std::string&, SceneTokens&)
{
    return false;
}

std::vector<std::string> SceneKindElement::references() const
{
    return {};
}

std::shared_ptr<ElementData> createSceneKindElement(const std::string& typeName)
{
    static const std::map<std::string, std::function<std::shared_ptr<SceneKindElement>()>> makers = {
        {"Options", &makeOptionsElement},
        {"Camera", &makeCameraElement},
        {"Instance", &makeInstanceNodeElement},
        {"Group", &makeGroupElement},
        {"Scene", &makeSceneDescElement},
        {"Triangle_mesh", &makeTriangleMeshElement},
        {"Light", &makeLightElement},
        {"Image", &makeImageElement},
        {"Lightprofile", &makeLightprofileElement},
        {"Bsdf_measurement", &makeBsdfMeasurementElement},
    };
    const auto found = makers.find(typeName);
    return found == makers.end() ? nullptr : found->second();
}

std::int32_t checkElementName(const ElementViewBase& holder, const std::string& name)
{
    Transaction* transaction = holder.transaction();
    if (!transaction)
        return 0;
    std::uint8_t privacy = 0;
    if (!transaction->privacyOf(name, privacy))
        return -2;
    return privacy > holder.place()->privacy ? -3 : 0;
}

std::string resolveResourceFile(const ElementViewBase& view, const std::string& path)
{
    std::error_code error;
    const std::filesystem::path file(path);
    if (file.is_absolute())
        return std::filesystem::is_regular_file(file, error) ? path : std::string();
    std::vector<std::string> roots;
    if (Transaction* transaction = view.transaction()) {
        const std::shared_ptr<SdkState>& state = transaction->storeRecord()->state();
        std::lock_guard lock(state->mutex);
        roots = state->renderingResourcePaths;
        roots.insert(roots.end(), state->resourcePaths.begin(), state->resourcePaths.end());
    }
    for (const std::string& root : roots) {
        const std::filesystem::path candidate = std::filesystem::path(root) / file;
        if (std::filesystem::is_regular_file(candidate, error))
            return std::filesystem::absolute(candidate, error).lexically_normal().string();
    }
    return {};
}

} // namespace rsdk::impl
