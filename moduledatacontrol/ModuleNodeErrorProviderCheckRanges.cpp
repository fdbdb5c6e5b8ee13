/*
 * Turns the check flags of a ranged value controller into messages attached to a graph node. The
 * constructor, and afterwards each range change signal, runs check(), which builds the complete
 * message tree and reports it under a fixed provider name. The destructor reports an empty tree
 * under that same name. Both reports happen only while the weakly held error manager still exists.
 */
#include "moduledatacontrol/ModuleNodeErrorProviderCheckRanges.h"

#include "core/Msg.h"
#include "mdldata/MDLAnnotationNames.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "moduledatacontrol/ModuleRangedValueController.h"
#include "mvxdatacontrol/errors/ErrorMgr.h"
#include "mvxdatacontrol/errors/ErrorReports.h"

namespace Zel::ModuleDataControl::Errors {

namespace {

constexpr int rangeMessageType = 3;

Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> rangeMessageTarget(Zel::MDLData::Content::MDLGraphNode* node)
{
    return Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(node);
}

} // namespace

ModuleNodeErrorProviderCheckRanges::ModuleNodeErrorProviderCheckRanges(
    QSharedPointer<Ptv::MVXDataControl::Errors::ErrorMgr> errorManager, ModuleNodeController* node,
    std::shared_ptr<ModuleRangedValueController> rangedValueController)
    : m_node(node ? node->getMDLNode() : nullptr)
    , m_rangedValueController(std::move(rangedValueController))
    , m_errorManager(errorManager)
{
    // The shared pointer held as a member keeps the sender alive, and passing this as context
    // makes Qt drop the connection when the provider is destroyed. The signal's flag is ignored
    // since check() reads every state afresh.
    if (m_rangedValueController)
        connect(m_rangedValueController.get(), &ModuleRangedValueController::signalRangeValueChanged, this,
                [this](bool) { check(); });
    // Problems that exist before the first signal are reported by this call.
    check();
}

ModuleNodeErrorProviderCheckRanges::~ModuleNodeErrorProviderCheckRanges()
{
    // The null message must go out with the provider name check() uses, as that name ties it to
    // the earlier report.
    if (m_errorManager.toStrongRef())
        Ptv::MVXDataControl::Errors::reportProviderMessages(rangeMessageTarget(m_node.get()), {},
                                                            Zel::MDLData::MDLAnnotationNames::rangeErrorProviderName());
}

void ModuleNodeErrorProviderCheckRanges::check()
{
    if (!m_errorManager.toStrongRef())
        return;
    Ptv::MVXDataControl::Errors::reportProviderMessages(rangeMessageTarget(m_node.get()),
                                                        buildMessages(m_rangedValueController.get()),
                                                        Zel::MDLData::MDLAnnotationNames::rangeErrorProviderName());
}

QSharedPointer<Ptv::Core::Msg>
ModuleNodeErrorProviderCheckRanges::buildMessages(ModuleRangedValueController* rangedValueController)
{
    // Without a controller the result is null, the same value the destructor sends.
    if (!rangedValueController)
        return {};
    RangeCheckFlags flags;
    rangedValueController->checkRanges(flags);
    // A missing range silences the rows that depend on it: with valueOutOfHardRange and
    // hardRangeMissing both set, no hard range row is raised. The row comparing the two ranges
    // needs both present.
    const bool hardMissing = flags.test(RangeCheckFlags::hardRangeMissing);
    const bool softMissing = flags.test(RangeCheckFlags::softRangeMissing);
    const struct
    {
        bool raised;
        const char* text;
    } rows[] = {
        {flags.test(RangeCheckFlags::valueUndefined), QT_TR_NOOP("Value not defined")},
        {flags.test(RangeCheckFlags::hardRangeConverted) && !hardMissing, QT_TR_NOOP("Hard range type is not valid")},
        {flags.test(RangeCheckFlags::valueOutOfHardRange) && !hardMissing,
         QT_TR_NOOP("Value is out of the hard range")},
        {flags.test(RangeCheckFlags::softRangeConverted) && !softMissing, QT_TR_NOOP("Soft range type is not valid")},
        {flags.test(RangeCheckFlags::softRangeOutOfHardRange) && !softMissing && !hardMissing,
         QT_TR_NOOP("Soft range is out of the hard range")},
        {flags.test(RangeCheckFlags::valueOutOfSoftRange) && !softMissing,
         QT_TR_NOOP("Soft range does not contain the value")},
    };
    // Stays null until a raised row is appended, so a value without problems yields null. Several
    // rows can be raised at once and are appended in table order.
    QSharedPointer<Ptv::Core::Msg> root;
    for (const auto& row : rows) {
        if (!row.raised)
            continue;
        const QString text = QObject::tr(row.text);
        if (!text.isEmpty())
            Ptv::MVXDataControl::Errors::appendMessage(root, text, rangeMessageType);
    }
    return root;
}

} // namespace Zel::ModuleDataControl::Errors
