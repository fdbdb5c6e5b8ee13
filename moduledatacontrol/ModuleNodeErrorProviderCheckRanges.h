#pragma once

#include <memory>

#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>

#include "data/DataPointerBox.h"
#include "mdldata/content/MDLGraphNode.h"

namespace Ptv::Core {
class Msg;
}

namespace Ptv::MVXDataControl::Errors {
class ErrorMgr;
}

namespace Zel::ModuleDataControl {

class ModuleNodeController;
class ModuleRangedValueController;

namespace Errors {

/// Reports the range problems of an exposed node's first parameter (judged
/// by its graph input's range annotations) as messages on the node, while
/// an error manager is alive; checks again whenever the ranged value
/// controller announces a range change, and withdraws its messages when it
/// dies.
class ModuleNodeErrorProviderCheckRanges : public QObject
{
public:
    ModuleNodeErrorProviderCheckRanges(QSharedPointer<Ptv::MVXDataControl::Errors::ErrorMgr> errorManager,
                                       ModuleNodeController* node,
                                       std::shared_ptr<ModuleRangedValueController> rangedValueController);
    ~ModuleNodeErrorProviderCheckRanges() override;

    void check();
    /// The messages of the controller's check flags under an empty root;
    /// null when there is none.
    static QSharedPointer<Ptv::Core::Msg> buildMessages(ModuleRangedValueController* rangedValueController);

private:
    Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraphNode> m_node;
    std::shared_ptr<ModuleRangedValueController> m_rangedValueController;
    QWeakPointer<Ptv::MVXDataControl::Errors::ErrorMgr> m_errorManager;
};

} // namespace Errors

} // namespace Zel::ModuleDataControl
