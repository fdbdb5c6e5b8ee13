/*
 * Visits the position, both docking members and the size in declaration order.
 */
#include "mvxdata/content/GUILayout.h"

namespace Ptv::MVXData::Content {

GUILayout::GUILayout()
{
    adoptMembers();
}

void GUILayout::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, gpos, docked, dockDistance, size);
}

} // namespace Ptv::MVXData::Content
