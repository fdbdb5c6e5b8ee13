/*
 * Visits the input identifier, then the source node, its output and the display type.
 */
#include "mvxdata/content/Connection.h"

namespace Ptv::MVXData::Content {

Connection::Connection()
{
    adoptMembers();
}

void Connection::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, connRef, connRefOutput, displayType);
}

} // namespace Ptv::MVXData::Content
