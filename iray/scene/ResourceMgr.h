#pragma once

#include <string>

namespace Ptv::IRay {

class Context;

/// Adds and removes the folders in which the renderer looks for resource
/// files, through the context's path manager. Folders that resource
/// elements need for a while are held by count: the first hold adds the
/// folder (unless the renderer already searched it), the last release
/// removes what the holds added.
class ResourceMgr
{
public:
    explicit ResourceMgr(Context* context);
    ResourceMgr(const ResourceMgr&) = delete;
    ResourceMgr& operator=(const ResourceMgr&) = delete;
    ~ResourceMgr();

    Context* getContext() const;

    /// True when the path manager accepts; false without one.
    bool addResourcePath(const std::string& path);
    bool removeResourcePath(const std::string& path);

    /// Counts one more holder of the folder, adding it on the first; the
    /// result of adding (true for a folder searched already).
    bool holdResourcePath(const std::string& folder);
    /// Counts one holder less; the last removes the folder when a hold
    /// added it.
    void releaseResourcePath(const std::string& folder);
    /// The holders of the folder.
    int getResourcePathHolds(const std::string& folder) const;

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
