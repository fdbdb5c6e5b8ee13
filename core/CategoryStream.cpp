#include "core/CategoryStream.h"

#include "core/Log.h"

namespace Ptv::Core::Log {

const CategoryStream& CategoryStream::operator<<(const QString& text) const
{
    log(m_category ? *m_category : QString(), m_level, text);
    return *this;
}

} // namespace Ptv::Core::Log
