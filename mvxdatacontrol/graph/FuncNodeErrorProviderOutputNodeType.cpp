/*
 * Decides whether the node its graph uses as output yields a type the graph accepts, and reports
 * the outcome on that node. The graph's `outputNodeChanged` and the node's `valueTypeChanged` both
 * lead to `scheduleCheck`, which posts `runCheck`; that one hands the result of
 * `checkOutputNodeType` to the error reports under a single key.
 */
#include "mvxdatacontrol/graph/FuncNodeErrorProviderOutputNodeType.h"

#include <QTimer>

#include "core/Msg.h"
#include "data/FindParent.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdatacontrol/errors/ErrorReports.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"

namespace Ptv::MVXDataControl::Errors {

FuncNodeErrorProviderOutputNodeType::FuncNodeErrorProviderOutputNodeType(FuncNodeController* node)
    : m_node(node)
{
    if (FuncGraphController* graph = node ? node->getFuncGraphController() : nullptr)
        m_outputNodeConnection = graph->outputNodeChanged.connect([this] { scheduleCheck(); });
    if (node)
        m_valueTypeConnection = node->valueTypeChanged.connect([this] { scheduleCheck(); });
    // A node that already mismatches when the provider is made sends no signal, so the first check
    // is posted here.
    scheduleCheck();
}

FuncNodeErrorProviderOutputNodeType::~FuncNodeErrorProviderOutputNodeType()
{
    m_outputNodeConnection.disconnect();
    m_valueTypeConnection.disconnect();
}

const std::string& FuncNodeErrorProviderOutputNodeType::providerKey()
{
    static const std::string key("FuncNodeErrorProviderOutputNodeType");
    return key;
}

void FuncNodeErrorProviderOutputNodeType::scheduleCheck()
{
    // With the provider as context object, Qt drops a pending call once it is destroyed, so `this`
    // stays valid in the lambda.
    QTimer::singleShot(0, this, [this] { runCheck(); });
}

void FuncNodeErrorProviderOutputNodeType::runCheck()
{
    if (!m_node)
        return;
    const NodeController::NodeBox node = m_node->getNode();
    // Tested when the check runs, since the node may have left the tree after it was posted.
    if (!node || !node->isAttachedToRoot())
        return;
    // Called with a null result too, as nothing else here withdraws a warning reported earlier
    // under this key.
    reportProviderMessages(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(node.get()), checkOutputNodeType(),
                           providerKey());
}

QSharedPointer<Ptv::Core::Msg> FuncNodeErrorProviderOutputNodeType::checkOutputNodeType() const
{
    const NodeController::NodeBox node = m_node ? m_node->getNode() : NodeController::NodeBox();
    if (!node || !node->isAttachedToRoot())
        return {};
    const auto* graph = Ptv::Data::findParent<Ptv::MVXData::Content::FuncGraph>(node.get());
    // The graph names its output node by uid: with `rootNode` 7, the node of uid 7 goes on to the
    // type test and one of uid 8 gets null.
    if (!graph || graph->rootNode.value() != node->uid.value())
        return {};
    if (m_node->isOutputTypeCompatible(true))
        return {};
    const ConnectorTypeRecord type = m_node->getResolvedOutputType(uniqueFilterOutputIdentifier());
    return QSharedPointer<Ptv::Core::Msg>::create(
        QObject::tr("The current output node returns a value of type %1.").arg(getTypeDisplayName(type), 0, QLatin1Char(' ')),
        3);
}

} // namespace Ptv::MVXDataControl::Errors
