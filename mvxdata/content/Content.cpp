/*
 * Creates package items from their element names; a name that matches none of the five listed
 * classes gives null.
 */
#include "mvxdata/content/Content.h"

#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/ResourceScene.h"

namespace Ptv::MVXData::Content {

BaseObject* Content::createChild(QStringView elementName) const
{
    return createFirstNamed<Group, Resource, ResourceScene, Graph, Function>(elementName);
}

} // namespace Ptv::MVXData::Content
