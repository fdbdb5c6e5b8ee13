#include "mvxdatacontrol/behavior/SyncGraphPrimaryInput.h"

#include <QString>

#include "core/Log.h"
#include "data/ContainerList.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Ptv::MVXDataControl::Behavior {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::ParamInput;

namespace {

/// COLOR (1) or GRAYSCALE (2).
constexpr std::uint32_t kImageInputTypes = 3;

const QString& primaryInputCategory()
{
    static const QString category = QStringLiteral("MVXDataControl/SyncGraphPrimaryInput");
    return category;
}

} // namespace

SyncGraphPrimaryInput::SyncGraphPrimaryInput()
{
    m_inputsListener.connect(this, &SyncGraphPrimaryInput::onInputsChanged);
}

void SyncGraphPrimaryInput::onInputsChanged(const Ptv::Data::DataMessage& message)
{
    // A check walks the inputs; run for each of n inputs added or removed
    // one by one (a graph built, or an edit undone), that made n squared.
    // Two changes leave the rule as it held, and are not checked again:
    // inputs that are not image inputs inserted (neither the first image
    // input nor whether the value names one changes), and inputs removed
    // from a graph without primary input (no image input was there to name,
    // none can have come). Anything else is checked.
    using Ptv::Data::ChildChangeList;
    namespace Kind = Ptv::Data::MessageKind;
    const auto* list = dynamic_cast<const Ptv::Data::ContainerList<ParamInput>*>(message.object.get());
    const Graph* graph = list ? dynamic_cast<const Graph*>(list->parent()) : nullptr;
    if (!graph) {
        onGraphChanged(message);
        return;
    }
    if (message.kind == Kind::ChildrenRemoved && graph->primaryInput.value() == 0)
        return;
    bool onlyValueInputsInserted = message.kind == Kind::ChildrenInserted;
    std::size_t position = 0;
    for (const ChildChangeList::Run& run : message.changes) {
        if (!onlyValueInputsInserted)
            break;
        if (run.type == ChildChangeList::Kept) {
            position += std::size_t(run.length);
        } else if (run.type == ChildChangeList::Inserted) {
            for (std::int32_t i = 0; i < run.length && onlyValueInputsInserted; ++i) {
                const std::size_t index = position + std::size_t(i);
                const ParamInput* input = index < list->size() ? list->itemAt(index) : nullptr;
                onlyValueInputsInserted = input && (input->type.value() & kImageInputTypes) == 0;
            }
            position += std::size_t(run.length);
        } else {
            onlyValueInputsInserted = false;
        }
    }
    if (!onlyValueInputsInserted)
        onGraphChanged(message);
}

void SyncGraphPrimaryInput::listenTo(Graph& graph)
{
    graph.primaryInput.addListener(*this);
    graph.paramInputs.addListener(m_inputsListener);
}

void SyncGraphPrimaryInput::check(Graph& graph, Ptv::Data::ModificationContext* context)
{
    synchronize(graph, context);
}

void SyncGraphPrimaryInput::synchronize(Graph& graph, Ptv::Data::ModificationContext* context)
{
    const std::uint32_t current = graph.primaryInput.value();
    if (!graph.paramInputs.empty()) {
        if (current != 0) {
            for (const ParamInput* input : graph.paramInputs.items()) {
                if (input->uid.value() != current)
                    continue;
                if ((input->type.value() & kImageInputTypes) != 0)
                    return; // the value is right
                break;
            }
        }
        std::uint32_t candidate = 0;
        for (const ParamInput* input : graph.paramInputs.items()) {
            if ((input->type.value() & kImageInputTypes) != 0) {
                candidate = input->uid.value();
                break;
            }
        }
        // Inputs without any image input: the value stays, whatever it is.
        if (candidate == 0)
            return;
        if (Ptv::Data::ModificationContext* command = Ptv::Data::ModificationContext::ofCommand(context)) {
            graph.primaryInput.setValue(*command, candidate);
            return;
        }
        // An undo, a redo or a rollback brings back what was recorded, in
        // step or not.
        if (context)
            return;
        Ptv::Core::Log::warning(primaryInputCategory(),
                                QStringLiteral("Primary Input wrong uid must be %1 in graph %2")
                                    .arg(candidate)
                                    .arg(UrlTools::getObjectUrl(&graph)));
        return;
    }
    if (current == 0)
        return;
    if (Ptv::Data::ModificationContext* command = Ptv::Data::ModificationContext::ofCommand(context)) {
        graph.primaryInput.setValue(*command, 0u);
        return;
    }
    if (context)
        return;
    Ptv::Core::Log::warning(primaryInputCategory(),
                            QStringLiteral("Primary Input wrong uid: current is %1 and must be %2")
                                .arg(current)
                                .arg(QStringLiteral("0")));
}

} // namespace Ptv::MVXDataControl::Behavior

