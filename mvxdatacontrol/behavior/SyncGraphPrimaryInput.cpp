#include "mvxdatacontrol/behavior/SyncGraphPrimaryInput.h"

#include <QString>

#include "core/Log.h"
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
    m_inputsListener.connect(this, &SyncGraphPrimaryInput::onGraphChanged);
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
        if (context) {
            graph.primaryInput.setValue(*context, candidate);
            return;
        }
        Ptv::Core::Log::warning(primaryInputCategory(),
                                QStringLiteral("Primary Input wrong uid must be %1 in graph %2")
                                    .arg(candidate)
                                    .arg(UrlTools::getObjectUrl(&graph)));
        return;
    }
    if (current == 0)
        return;
    if (context) {
        graph.primaryInput.setValue(*context, 0u);
        return;
    }
    Ptv::Core::Log::warning(primaryInputCategory(),
                            QStringLiteral("Primary Input wrong uid: current is %1 and must be %2")
                                .arg(current)
                                .arg(QStringLiteral("0")));
}

} // namespace Ptv::MVXDataControl::Behavior

