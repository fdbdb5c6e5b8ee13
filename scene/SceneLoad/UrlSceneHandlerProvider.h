#pragma once

#include "scene/SceneLoad/SceneHandlerProvider.h"

namespace Ptv::SceneLoad {

/// Serves URLs that begin with exactly "file:" (case-sensitive) and name an
/// existing local file, with a `UrlSceneHandler` over the file's absolute
/// path, so that one file reached through different path forms gets equal
/// handler URLs.
class UrlSceneHandlerProvider : public SceneHandlerProvider
{
public:
    std::shared_ptr<SceneHandler> createSceneHandler(const std::string& url) override;
};

} // namespace Ptv::SceneLoad
