#pragma once

#include <string>

namespace Ptv::Usd {

/// A resolved asset path (a plain text here).
class ArResolvedPath
{
public:
    ArResolvedPath() = default;
    explicit ArResolvedPath(std::string path)
        : m_path(std::move(path))
    {
    }
    const std::string& GetPathString() const { return m_path; }
    operator const std::string&() const { return m_path; }
    explicit operator bool() const { return !m_path.empty(); }
    bool empty() const { return m_path.empty(); }

private:
    std::string m_path;
};

/// The asset resolver: paths resolve to themselves (nothing is looked up
/// on disk).
class ArResolver
{
public:
    ArResolvedPath Resolve(const std::string& assetPath) const { return ArResolvedPath(assetPath); }
};

/// The process-wide resolver.
inline ArResolver& ArGetResolver()
{
    static ArResolver resolver;
    return resolver;
}

} // namespace Ptv::Usd
