#pragma once

#include "mvxdatacontrol/resources/SharedControllerListener.h"

namespace Ptv::MVXData::Content {
class Group;
}

namespace Ptv::MVXDataControl {

class GroupController;

/// The listener a package folder carries (and deletes with itself): it
/// hands out the folder's one controller, made anew once every holder has
/// let the previous one go.
class GroupListener : public SharedControllerListener<GroupListener, Ptv::MVXData::Content::Group, GroupController>
{
public:
    using SharedControllerListener::SharedControllerListener;
    ~GroupListener() override;
};

} // namespace Ptv::MVXDataControl
