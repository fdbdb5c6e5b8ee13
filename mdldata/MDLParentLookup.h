#pragma once

#include "data/FindParent.h"
#include "mdldata/content/MDLAnnotation.h"
#include "mdldata/content/MDLGraphNode.h"

namespace Zel::MDLDataControl {

/// The annotation that holds the object (the object itself when it is
/// one); null when none does.
inline Zel::MDLData::Content::MDLAnnotation* findParentAnnotation(const Ptv::Data::BaseObject* object)
{
    return Ptv::Data::findParent<Zel::MDLData::Content::MDLAnnotation>(object);
}

/// The graph node that holds the object (the object itself when it is
/// one); null when none does.
inline Zel::MDLData::Content::MDLGraphNode* findParentGraphNode(const Ptv::Data::BaseObject* object)
{
    return Ptv::Data::findParent<Zel::MDLData::Content::MDLGraphNode>(object);
}

} // namespace Zel::MDLDataControl
