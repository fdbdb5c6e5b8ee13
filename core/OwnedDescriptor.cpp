/*
 * Destruction and move assignment both close through reset, which stores the new descriptor before
 * closing the old one.
 */
#include "core/OwnedDescriptor.h"

#include <unistd.h>

namespace Ptv::Core {

OwnedDescriptor& OwnedDescriptor::operator=(OwnedDescriptor&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

OwnedDescriptor::~OwnedDescriptor()
{
    reset();
}

void OwnedDescriptor::reset(int descriptor) noexcept
{
    const int owned = std::exchange(m_descriptor, descriptor);
    // Calling reset(5) while 5 is owned keeps it open.
    if (owned >= 0 && owned != descriptor)
        ::close(owned);
}

} // namespace Ptv::Core
