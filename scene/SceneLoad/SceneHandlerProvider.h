#pragma once

#include <memory>
#include <string>

namespace Ptv::SceneLoad {

class SceneHandler;

/// Turns scene URLs of one kind into scene handlers.
class SceneHandlerProvider
{
public:
    virtual ~SceneHandlerProvider() = default;

    /// A new handler for the scene the URL names, or null when this provider
    /// does not serve the URL.
    virtual std::shared_ptr<SceneHandler> createSceneHandler(const std::string& url) = 0;
};

} // namespace Ptv::SceneLoad
