#include "mvxdata/content/OptionsByUrlMapEntry.h"

namespace Ptv::MVXData::Content {

OptionsByUrlMapEntry::OptionsByUrlMapEntry()
{
    adoptMembers();
}

void OptionsByUrlMapEntry::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, url, tree);
}

} // namespace Ptv::MVXData::Content
