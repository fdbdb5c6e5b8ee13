#pragma once

#include <QSharedPointer>
#include <QWeakPointer>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::MVXData::Content {
class Group;
}

namespace Ptv::MVXDataControl {

class GroupController;

/// The listener a package folder carries (and deletes with itself): it
/// hands out the folder's one controller, made anew once every holder has
/// let the previous one go.
class GroupListener : public Ptv::Data::ListenerDeaf
{
public:
    explicit GroupListener(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Group>& group);
    ~GroupListener() override;

    QSharedPointer<GroupController> getController();

private:
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Group> m_group;
    QWeakPointer<GroupController> m_controller;
};

} // namespace Ptv::MVXDataControl
