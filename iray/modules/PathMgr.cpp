/*
 * Forwards MDL and resource search paths to two SDK configurations, first the rendering one and
 * then the MDL one, which is reached by casting the context to IRayContext. Nothing is stored here
 * but the context pointer, and each call tests it anew because a QPointer turns null once the
 * context is destroyed.
 */
#include "iray/modules/PathMgr.h"

#include "iray/modules/MDLFiles.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

namespace {

void logPathWarning(const Context* context, const std::string& text)
{
    if (context && context->getLogMgr())
        logError(*context->getLogMgr(), text);
}

rsdk::IMdl_configuration* mdlConfiguration(const Context* context)
{
    // A dynamic_cast of null gives null, so a missing context and one of another type both end as
    // no configuration.
    const auto* iray = dynamic_cast<const IRayContext*>(context);
    return iray ? iray->getMdlConfiguration() : nullptr;
}

} // namespace

bool PathMgr::addPath(PathKind kind, const std::string& path) const
{
    if (!dirExists(path))
        logPathWarning(m_context, "MDL search dir path not found '" + path + "'");
    const auto rendering = m_context ? m_context->getRenderingConfiguration() : rsdk::Handle<rsdk::IRendering_configuration>();
    if (!rendering)
        return false;
    if (kind == MDL)
        rendering->add_mdl_path(path.c_str());
    else
        rendering->add_resource_path(path.c_str());
    // The rendering configuration has already been given the path here, so false from this point
    // on does not mean that nothing was changed.
    rsdk::IMdl_configuration* configuration = mdlConfiguration(m_context);
    if (!configuration)
        return false;
    const std::int32_t status =
        kind == MDL ? configuration->add_mdl_path(path.c_str()) : configuration->add_resource_path(path.c_str());
    if (status != 0)
        logPathWarning(m_context, "Fail to add Path: " + path);
    return status == 0;
}

bool PathMgr::removePath(PathKind kind, const std::string& path) const
{
    const auto rendering = m_context ? m_context->getRenderingConfiguration() : rsdk::Handle<rsdk::IRendering_configuration>();
    if (!rendering)
        return false;
    if (kind == MDL)
        rendering->remove_mdl_path(path.c_str());
    else
        rendering->remove_resource_path(path.c_str());
    // As in addPath, the rendering configuration is handled first, and a context without an MDL
    // configuration gives false after that step.
    rsdk::IMdl_configuration* configuration = mdlConfiguration(m_context);
    if (!configuration)
        return false;
    const std::int32_t status = kind == MDL ? configuration->remove_mdl_path(path.c_str())
                                            : configuration->remove_resource_path(path.c_str());
    if (status != 0)
        logPathWarning(m_context, "Fail to remove Resource Path: " + path);
    return status == 0;
}

PathMgr::PathMgr(Context* context) : m_context(context)
{
}

Context* PathMgr::getContext() const
{
    return m_context;
}

} // namespace Ptv::IRay
