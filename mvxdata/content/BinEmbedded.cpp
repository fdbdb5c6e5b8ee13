/*
 * Visits the length first, then the format and last the text holding the data.
 */
#include "mvxdata/content/BinEmbedded.h"

namespace Ptv::MVXData::Content {

BinEmbedded::BinEmbedded()
{
    adoptMembers();
}

void BinEmbedded::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, datalength, format, strdata);
}

} // namespace Ptv::MVXData::Content
