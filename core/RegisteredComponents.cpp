#include "core/RegisteredComponents.h"

namespace Ptv::Core {

RegisteredComponents::~RegisteredComponents()
{
    auto* record = ComponentsTable::instance();
    for (auto it = m_components.crbegin(); it != m_components.crend(); ++it)
        ComponentsTable::removeComponent(record, *it);
    // Released first to last: a holder that reset its own pointer to a
    // service beforehand sees it deleted here, in that order.
    m_components.clear();
}

} // namespace Ptv::Core
