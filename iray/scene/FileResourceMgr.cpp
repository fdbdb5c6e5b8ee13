/*
 * Hands out one shared object per file path, making and loading a new one through the factory when
 * no living object is remembered for it.
 */
#include "iray/scene/FileResourceMgr.h"

#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"
#include "iray/scene/FileResource.h"

#include <QPointer>

#include <unordered_map>
#include <utility>

namespace Ptv::IRay {

class FileResourceMgr::Data
{
public:
    Data(Context* context_, std::string prefix_, Factory factory_)
        : context(context_), prefix(std::move(prefix_)), factory(std::move(factory_))
    {
    }

    // Becomes null by itself once the context is destroyed, so it is tested before use.
    QPointer<Context> context;
    std::string prefix;
    Factory factory;
    // Keyed by the path text exactly as given: two spellings of one file give two objects. An
    // expired entry stays until its path is loaded again.
    std::unordered_map<std::string, std::weak_ptr<FileResource>> loaded;
};

FileResourceMgr::FileResourceMgr(Context* context, std::string prefix, Factory factory)
    : m_data(new Data(context, std::move(prefix), std::move(factory)))
{
}

FileResourceMgr::~FileResourceMgr()
{
    delete m_data;
}

Context* FileResourceMgr::getContext() const
{
    return m_data->context;
}

std::shared_ptr<FileResource> FileResourceMgr::getResource(const std::string& path)
{
    if (const auto found = m_data->loaded.find(path); found != m_data->loaded.end()) {
        if (auto alive = found->second.lock())
            return alive;
    }
    const auto database = m_data->context ? m_data->context->getDatabase().lock() : nullptr;
    const std::string name = database ? database->makeUniqueElementName(m_data->prefix) : m_data->prefix;
    auto made = m_data->factory(m_data->context, name);
    // Remembered only after loading succeeds; on failure the last local reference goes and the
    // next request tries afresh.
    if (!made->resetFile(path))
        return nullptr;
    m_data->loaded[path] = made;
    return made;
}

} // namespace Ptv::IRay
