/*
 * Visits all eleven members in declaration order; a new member must also be listed here to be
 * visited.
 */
#include "mvxdata/content/GUIObject.h"

namespace Ptv::MVXData::Content {

GUIObject::GUIObject()
{
    adoptMembers();
}

void GUIObject::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, type, options, dependency, guiLayout, guiName, uid, title, frameColor,
                 isTitleVisible, isFrameVisible, descriptionMarkupType);
}

} // namespace Ptv::MVXData::Content
