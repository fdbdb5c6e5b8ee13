/*
 * Hands out BSDF measurements by file path, sharing one object among callers for as long as
 * somebody holds it.
 */
#include "iray/BSDFMeasurementMgr.h"

#include "iray/BSDFMeasurement.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"

#include <QPointer>

#include <unordered_map>

namespace Ptv::IRay {

class BSDFMeasurementMgr::Data
{
public:
    explicit Data(Context* context_) : context(context_) {}

    QPointer<Context> context;
    // Weak entries keep the map from prolonging a measurement's life; an expired one stays until
    // its path is loaded again and overwrites it.
    std::unordered_map<std::string, std::weak_ptr<BSDFMeasurement>> loaded;
};

BSDFMeasurementMgr::BSDFMeasurementMgr(Context* context) : m_data(new Data(context))
{
}

BSDFMeasurementMgr::~BSDFMeasurementMgr()
{
    delete m_data;
}

Context* BSDFMeasurementMgr::getContext() const
{
    return m_data->context;
}

std::shared_ptr<BSDFMeasurement> BSDFMeasurementMgr::getBSDFMeasurement(const std::string& path)
{
    if (const auto found = m_data->loaded.find(path); found != m_data->loaded.end()) {
        if (auto alive = found->second.lock())
            return alive;
    }
    const auto database = m_data->context ? m_data->context->getDatabase().lock() : nullptr;
    const std::string name = database ? database->makeUniqueElementName("bsdf_measurement") : std::string("bsdf_measurement");
    auto made = std::make_shared<BSDFMeasurement>(m_data->context, name);
    // A failed load returns before the map is touched, so the next request for that path tries
    // again.
    if (!made->resetFile(path))
        return nullptr;
    m_data->loaded[path] = made;
    return made;
}

} // namespace Ptv::IRay
