#pragma once

#include <QPointer>

#include <cstdint>
#include <string>

namespace Ptv::IRay {

class Context;

/// Registers MDL search paths and resource paths with the renderer: each
/// path goes to the rendering configuration and to the MDL configuration,
/// whose status decides. The paths themselves live in the SDK. Created at
/// the context's start.
class PathMgr
{
public:
    enum PathKind : std::int32_t { MDL = 0, Resource = 1 };

    explicit PathMgr(Context* context);
    PathMgr(const PathMgr&) = delete;
    PathMgr& operator=(const PathMgr&) = delete;
    virtual ~PathMgr() = default;

    /// A missing folder logs "MDL search dir path not found '<path>'" (for
    /// both kinds) and is still offered; "Fail to add Path: <path>" when the
    /// MDL configuration refuses. True when it accepts.
    bool addPath(PathKind kind, const std::string& path) const;
    /// "Fail to remove Resource Path: <path>" when the MDL configuration
    /// refuses. True when it removes the path.
    bool removePath(PathKind kind, const std::string& path) const;

    Context* getContext() const;

private:
    QPointer<Context> m_context;
};

} // namespace Ptv::IRay
