/*
 * Adds and removes resource search folders through the context's path manager, and counts holds
 * per folder so that several users can share one. A hold touches the paths only when it is the
 * folder's first and the renderer does not search the folder yet. The last release removes only a
 * folder that a hold added, so paths configured elsewhere stay.
 */
#include "iray/ResourceMgr.h"

#include "iray/modules/PathMgr.h"
#include "iray/runtime/IRayContext.h"

#include <QPointer>

#include <unordered_map>

namespace Ptv::IRay {

class ResourceMgr::Data
{
public:
    struct Hold
    {
        int count = 0;
        /// The first hold added the folder: the last release removes it.
        bool added = false;
    };

    explicit Data(Context* context_) : context(context_) {}

    // Both directions go through here, so a destroyed context or path manager gives false instead
    // of a crash.
    bool change(bool add, const std::string& path) const
    {
        const auto paths = context ? context->getPathMgr().lock() : nullptr;
        if (!paths)
            return false;
        return add ? paths->addPath(PathMgr::Resource, path) : paths->removePath(PathMgr::Resource, path);
    }
    bool addResourcePath(const std::string& path) const { return change(true, path); }
    bool removeResourcePath(const std::string& path) const { return change(false, path); }

    /// Whether the renderer searches the folder already.
    bool isSearched(const std::string& folder) const
    {
        // The cast gives null for a null context and for one that is not an `IRayContext`; the
        // folder then counts as not searched.
        const auto* iray = dynamic_cast<const IRayContext*>(context.data());
        const rsdk::IMdl_configuration* configuration = iray ? iray->getMdlConfiguration() : nullptr;
        if (!configuration)
            return false;
        for (std::size_t i = 0; i < configuration->get_resource_paths_length(); ++i) {
            const char* path = configuration->get_resource_path(i);
            // Exact text comparison: another spelling of the same folder, such as one with a
            // trailing slash, does not match.
            if (path && folder == path)
                return true;
        }
        return false;
    }

    QPointer<Context> context;
    std::unordered_map<std::string, Hold> holds;
};

ResourceMgr::ResourceMgr(Context* context) : m_data(new Data(context))
{
}

ResourceMgr::~ResourceMgr()
{
    delete m_data;
}

Context* ResourceMgr::getContext() const
{
    return m_data->context;
}

bool ResourceMgr::addResourcePath(const std::string& path)
{
    return m_data->addResourcePath(path);
}

bool ResourceMgr::removeResourcePath(const std::string& path)
{
    return m_data->removeResourcePath(path);
}

bool ResourceMgr::holdResourcePath(const std::string& folder)
{
    Data::Hold& hold = m_data->holds[folder];
    // The old count is tested: the first hold sees 0 and goes on, a second sees 1 and returns at
    // once.
    if (hold.count++ > 0 || m_data->isSearched(folder))
        return true;
    hold.added = m_data->addResourcePath(folder);
    return hold.added;
}

void ResourceMgr::releaseResourcePath(const std::string& folder)
{
    const auto found = m_data->holds.find(folder);
    if (found == m_data->holds.end())
        return;
    // After two holds the first release leaves 1 and stops here; the second reaches 0 and drops
    // the entry.
    if (--found->second.count > 0)
        return;
    // Copied out first, since erasing the entry invalidates `found`.
    const bool added = found->second.added;
    m_data->holds.erase(found);
    if (added)
        m_data->removeResourcePath(folder);
}

int ResourceMgr::getResourcePathHolds(const std::string& folder) const
{
    const auto found = m_data->holds.find(folder);
    return found == m_data->holds.end() ? 0 : found->second.count;
}

} // namespace Ptv::IRay
