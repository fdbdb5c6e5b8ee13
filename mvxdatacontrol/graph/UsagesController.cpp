#include "mvxdatacontrol/graph/UsagesController.h"

#include "data/ChildChangeReplay.h"
#include "data/DataMessage.h"
#include "mvxdata/content/Usage.h"
#include "mvxdatacontrol/graph/UsageController.h"

namespace Ptv::MVXDataControl {

UsagesController::UsagesController(const Ptv::Data::DataPointerBox<UsageList>& usages)
    : m_usages(usages)
{
    m_listener.connect(this, &UsagesController::onUsagesMessage);
    if (UsageList* list = m_usages.get()) {
        for (Ptv::Data::BaseObject* child : *list)
            m_controllers.push_back(new UsageController(static_cast<Ptv::MVXData::Content::Usage*>(child)));
        list->addListener(m_listener);
    }
}

UsagesController::~UsagesController()
{
    for (UsageController* controller : m_controllers)
        delete controller;
}

void UsagesController::onUsagesMessage(const Ptv::Data::DataMessage& message)
{
    UsageList* list = m_usages.get();
    if (!list)
        return;
    Ptv::Data::ChildChangeReplay::ChildCursor usages(*list);
    Ptv::Data::ChildChangeReplay::Steps steps;
    steps.insert = [this, &usages](std::size_t at, std::size_t content) {
        auto* usage = static_cast<Ptv::MVXData::Content::Usage*>(usages.at(content));
        m_controllers.insert(m_controllers.begin() + std::ptrdiff_t(at), new UsageController(usage));
        usageInserted(at);
    };
    steps.remove = [this](std::size_t at) {
        if (at >= m_controllers.size())
            return;
        usageRemoved(at);
        delete m_controllers[at];
        m_controllers.erase(m_controllers.begin() + std::ptrdiff_t(at));
    };
    steps.move = [this](std::size_t from, std::size_t to) {
        UsageController* controller = m_controllers[from];
        m_controllers.erase(m_controllers.begin() + std::ptrdiff_t(from));
        m_controllers.insert(m_controllers.begin() + std::ptrdiff_t(to), controller);
        usageMoved(from, to);
    };
    Ptv::Data::ChildChangeReplay::replay(message.changes, steps);
}

} // namespace Ptv::MVXDataControl
