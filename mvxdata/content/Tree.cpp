#include "mvxdata/content/Tree.h"

#include "mvxdata/content/TreeList.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"

namespace Ptv::MVXData::Content {

BaseObject* Tree::createChild(QStringView elementName) const
{
    return createFirstNamed<TreeList, TreeValueStr, TreeValueUrl>(elementName);
}

} // namespace Ptv::MVXData::Content
