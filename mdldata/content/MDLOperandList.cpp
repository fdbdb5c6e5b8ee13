/*
 * Creates list children by element name; the struct and array headers include this list's header,
 * so they are included here and not there.
 */
#include "mdldata/content/MDLOperandList.h"

#include "mdldata/content/MDLOperandArray.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldata/content/MDLOperandValue.h"

namespace Zel::MDLData::Content {

BaseObject* MDLOperandList::createChild(QStringView elementName) const
{
    // The chain stops at the first non-null result, so at most one object is made; an unmatched
    // name leaves null.
    BaseObject* created = nullptr;
    (created = Ptv::Data::Private::createByName<MDLOperandValue>(elementName))
        || (created = Ptv::Data::Private::createByName<MDLOperandStruct>(elementName))
        || (created = Ptv::Data::Private::createByName<MDLOperandArray>(elementName));
    return created;
}

} // namespace Zel::MDLData::Content
