// The output graph's attributes: copied from the input graph when a new
// graph is made, set from the `output-graph-*` options, and its icon.
#include "app/edit/Editor_Impl.h"

#include "app/KestruneLog.h"
#include "app/KestruneProcessingError.h"
#include "app/edit/GraphAttributeOptions.h"
#include "core/PathStatus.h"
#include "mvxdata/content/Graph.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/resources/IconController.h"

#include <QCoreApplication>
#include <QImage>

namespace ProgramCommand {

void Editor_Impl::processOutputGraphAttribute(const GraphBox& source)
{
    const GraphBox output = m_outputGraph->getGraph();
    const Options options = parsedOptions();
    bool malformed = false;
    Ptv::MVXDataControl::GraphEdits::run(
        [output, source, options, &malformed](Ptv::Data::ModificationContext& context) {
            Ptv::MVXData::Content::Graph* graph = output.get();
            if (!graph)
                return false;
            if (const Ptv::MVXData::Content::Graph* from = source.get())
                GraphAttributeOptions::copyGraphAttributes(graph->attributes, context, from->attributes);
            malformed = !GraphAttributeOptions::applyOutputGraphAttributeOptions(graph->attributes, context, options);
            return !malformed;
        },
        QCoreApplication::translate("QObject", "Modify graph attributes"));
    // A size that is not three numbers is an option written wrongly, like
    // the other malformed values of the edit options: the command stops
    // before anything is saved.
    if (malformed)
        throw KestruneProcessingError(
            QStringLiteral("Option --%1 received invalid value \"%2\": three numbers separated by commas are "
                           "expected.")
                .arg(QStringLiteral("output-graph-physical-size"), textOption("output-graph-physical-size")));

    if (!given("output-graph-icon"))
        return;
    const QString path = textOption("output-graph-icon");
    // Reading a FIFO or a device would block or never end.
    const Ptv::Core::PathStatus file(path);
    if (!file.cannotLook().isEmpty()) {
        logKestruneWarning(QStringLiteral("Output icon \"%1\" cannot be looked at: %2; the icon is left unchanged.")
                               .arg(path, file.cannotLook()));
        return;
    }
    if (file.exists() && !file.isFile()) {
        logKestruneWarning(
            QStringLiteral("Output icon \"%1\" is not a regular file; the icon is left unchanged.").arg(path));
        return;
    }
    const QImage image(path);
    Ptv::MVXData::Content::Graph* graph = output.get();
    if (image.isNull() || !graph) {
        logKestruneWarning(QStringLiteral("Output icon from file \"%1\" was not found.").arg(path));
        return;
    }
    Ptv::MVXDataControl::IconController icon(Ptv::MVXDataControl::IconController::IconBox(&graph->attributes.icon));
    icon.setImage(image);
}

} // namespace ProgramCommand
