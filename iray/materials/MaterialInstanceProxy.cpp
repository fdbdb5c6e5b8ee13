/*
 * Replaces the instance behind a proxy and emits the signal last, so a slot that reads the proxy
 * already sees the new instance.
 */
#include "iray/materials/MaterialInstanceProxy.h"

#include "iray/materials/MaterialInstance.h"

namespace Ptv::IRay {

MaterialInstanceProxy::MaterialInstanceProxy(std::shared_ptr<MaterialInstance> instance)
    : m_instance(std::move(instance))
{
}

MaterialInstanceProxy::~MaterialInstanceProxy() = default;

void MaterialInstanceProxy::setMaterialInstance(std::shared_ptr<MaterialInstance> instance)
{
    // Pointers are compared, not contents.
    if (instance == m_instance)
        return;
    m_instance = std::move(instance);
    Q_EMIT signalMaterialInstanceChanged();
}

} // namespace Ptv::IRay
