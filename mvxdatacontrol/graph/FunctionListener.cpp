#include "mvxdatacontrol/graph/FunctionListener.h"

#include "mvxdata/content/Function.h"
#include "mvxdatacontrol/graph/FunctionController.h"

namespace Ptv::MVXDataControl {

FunctionListener::FunctionListener(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function>& function)
    : m_function(function)
{
}

FunctionListener::~FunctionListener() = default;

QSharedPointer<FunctionController> FunctionListener::getController()
{
    if (QSharedPointer<FunctionController> living = m_controller.toStrongRef())
        return living;
    QSharedPointer<FunctionController> controller(new FunctionController(m_function));
    // Handed out before it follows its graph: the graph's nodes may call
    // this function and ask for its controller while they are built.
    m_controller = controller;
    controller->connectToGraph();
    return controller;
}

} // namespace Ptv::MVXDataControl
