/*
 * Visits the length before compression and the format ahead of the encoded text.
 */
#include "mvxdata/content/Icon.h"

namespace Ptv::MVXData::Content {

Icon::Icon()
{
    adoptMembers();
}

void Icon::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, datalength, format, strdata);
}

} // namespace Ptv::MVXData::Content
