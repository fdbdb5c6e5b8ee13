#include "mvxdatacontrol/graph/GroupListener.h"

#include "mvxdata/content/Group.h"
#include "mvxdatacontrol/graph/GroupController.h"

namespace Ptv::MVXDataControl {

GroupListener::GroupListener(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Group>& group)
    : m_group(group)
{
}

GroupListener::~GroupListener() = default;

QSharedPointer<GroupController> GroupListener::getController()
{
    if (QSharedPointer<GroupController> living = m_controller.toStrongRef())
        return living;
    QSharedPointer<GroupController> controller(new GroupController(m_group));
    m_controller = controller;
    return controller;
}

} // namespace Ptv::MVXDataControl
