/*
 * Loads light profiles by path and shares one object among callers while any of them still holds
 * it. The table keeps weak pointers, so it never prolongs a profile's life.
 */
#include "iray/LightProfileMgr.h"

#include "iray/LightProfile.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"

#include <QPointer>

#include <unordered_map>

namespace Ptv::IRay {

class LightProfileMgr::Data
{
public:
    explicit Data(Context* context_) : context(context_) {}

    QPointer<Context> context;
    std::unordered_map<std::string, std::weak_ptr<LightProfile>> loaded;
};

LightProfileMgr::LightProfileMgr(Context* context) : m_data(new Data(context))
{
}

LightProfileMgr::~LightProfileMgr()
{
    delete m_data;
}

Context* LightProfileMgr::getContext() const
{
    return m_data->context;
}

std::shared_ptr<LightProfile> LightProfileMgr::getLightProfile(const std::string& path)
{
    // Paths are compared as plain text, so two spellings of one file load twice. An expired entry
    // falls through to a fresh load, which overwrites it below.
    if (const auto found = m_data->loaded.find(path); found != m_data->loaded.end()) {
        if (auto alive = found->second.lock())
            return alive;
    }
    const auto database = m_data->context ? m_data->context->getDatabase().lock() : nullptr;
    const std::string name = database ? database->makeUniqueElementName("light_profile") : std::string("light_profile");
    auto made = std::make_shared<LightProfile>(m_data->context, name);
    // A failed load returns before the table is touched, so the next request for the path tries
    // again.
    if (!made->resetFile(path))
        return nullptr;
    m_data->loaded[path] = made;
    return made;
}

} // namespace Ptv::IRay
