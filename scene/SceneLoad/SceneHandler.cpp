/*
 * Constructs handlers without a QObject parent, so no parent owns them.
 */
#include "scene/SceneLoad/SceneHandler.h"

namespace Ptv::SceneLoad {

SceneHandler::SceneHandler()
    : QObject(nullptr)
{
}

SceneHandler::~SceneHandler() = default;

} // namespace Ptv::SceneLoad
