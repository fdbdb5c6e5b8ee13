/*
 * Brings the inputs and outputs of MDL graphs that are not Vessium model graphs to an explicit
 * form. update() runs updateMdlGraphs() on the document, which filters the graphs and calls
 * updateMdlGraph() for each one left. There, a first pass over the nodes gathers operand names by
 * node uid, completes graph instances and looks for the root; a second pass names the inputs from
 * the gathered names, and the graph output is added last. The passes must keep this order, since
 * the second one depends on what the first collects.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater202204MDLOutput.h"

#include <QHash>

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202204 = "Ptv::MVXDataControl::MVXFormatUpdater202204MDLOutput";

bool updateMdlGraph(const UpdaterElement& graph)
{
    bool changed = false;
    // Uids are kept and compared as text here, with no conversion to numbers, so "7" and "07"
    // count as different nodes.
    const QString root = FormatUpdaterDom::getChildValue(graph, QStringLiteral("root_node_uid"));
    bool rootFound = false;
    QHash<QString, QString> names;
    const UpdaterElement nodes = graph.firstChildElement(QStringLiteral("nodes"));
    for (const UpdaterElement& node : nodes.elementsByTagName(QStringLiteral("mdl_node"))) {
        const QString uid = FormatUpdaterDom::getChildValue(node, QStringLiteral("uid"));
        const UpdaterElement implementation = node.firstChildElement(QStringLiteral("mdl_node_implementation"));
        const QList<UpdaterElement> operandLists = implementation.elementsByTagName(QStringLiteral("mdl_operands"));
        // Only the first name in the first operand list is kept, as the name an input of this node
        // will take. A later node with the same uid replaces the earlier entry.
        if (!operandLists.isEmpty()) {
            const QList<UpdaterElement> operandNames = operandLists.first().elementsByTagName(QStringLiteral("name"));
            if (!operandNames.isEmpty())
                names.insert(uid, FormatUpdaterDom::getValue(operandNames.first()));
        }
        UpdaterElement graphInstance
            = implementation.firstChildElement(QStringLiteral("mdl_node_implementation_mdl_graph_instance"));
        // A graph instance gets its output bridging once: a node that has
        // one keeps it as it is.
        if (!graphInstance.isNull() && graphInstance.firstChildElement(QStringLiteral("outputBridgings")).isNull()) {
            // The fixed uid "0" cannot clash within the instance, because this branch is reached
            // only when there was no outputBridgings element. An element that exists but is empty
            // also counts as present and is left alone.
            UpdaterElement bridging = graphInstance.appendElement(QStringLiteral("outputBridgings"))
                                          .appendElement(QStringLiteral("outputBridging"));
            FormatUpdaterDom::appendValueElement(bridging, QStringLiteral("uid"), QStringLiteral("0"));
            FormatUpdaterDom::appendValueElement(bridging, QStringLiteral("identifier"), QString());
            changed = true;
        }
        // A graph without a root uid names no root node, not even one
        // without a uid of its own.
        if (!root.isEmpty() && uid == root)
            rootFound = true;
    }
    for (const UpdaterElement& input : graph.elementsByTagName(QStringLiteral("mdl_input"))) {
        // value() gives an empty string for an unknown uid, so an input whose node is absent or
        // has no operand name keeps the identifier it had.
        const QString name = names.value(FormatUpdaterDom::getChildValue(input, QStringLiteral("nodeuid")));
        if (name.isEmpty())
            continue;
        UpdaterElement identifier = input.firstChildElement(QStringLiteral("identifier"));
        // The identifier is created only if it is missing, so an input never ends up with a second
        // one. The copy is needed because input is const, and it still refers to the same element
        // of the document.
        if (identifier.isNull())
            identifier = UpdaterElement(input).appendElement(QStringLiteral("identifier"));
        // An existing identifier is overwritten. The graph counts as changed even when the old
        // text was the same.
        setValueAttribute(identifier, name);
        changed = true;
    }
    // Done after the loop and through a flag, so that the graph gets one output even if several
    // nodes carry the root's uid. A root uid that matches no node adds none.
    if (rootFound) {
        FormatUpdaterDom::appendGraphOutput(graph, root, QString());
        changed = true;
    }
    return changed;
}

} // namespace

MVXFormatUpdater202204MDLOutput::MVXFormatUpdater202204MDLOutput(const Ptv::Core::Extensions::DataVersion& version,
                                                                 quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202204, nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202204MDLOutput",
                                          "Update input and output specifications in MDL graphs"),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202204MDLOutput",
                                          "Replace the root node uid <root_node_uid> by a <mdl_output>, and adds the "
                                          "matching <outputBridgings> in "
                                          "<mdl_node_implementation_mdl_graph_instance>.\nAlso copy the inputs name "
                                          "from the exposed constant node to the matching <mdlinput>.")},
                       0)
{
}

bool MVXFormatUpdater202204MDLOutput::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                             Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202204, false);
    settings.summary = translate(context202204, "The MDL graph has been updated successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return updateMdlGraphs(document);
                                      });
}

bool MVXFormatUpdater202204MDLOutput::updateMdlGraphs(UpdaterDocument& document)
{
    bool changed = false;
    for (const UpdaterElement& graph : document.elementsByTagName(QStringLiteral("mdl_graph"))) {
        // The test is the reverse of the one in MVXFormatUpdater202203StructureOutputNode: a graph
        // with a structure implementation is skipped, as that step is the one that gives it an
        // output.
        if (!FormatUpdaterDom::getChildElement(graph, {QStringLiteral("mdl_graph_implementation"),
                                                       QStringLiteral("structure_graph_implementation")})
                 .isNull())
            continue;
        // The call stands in the condition by itself, so it runs for each remaining graph even
        // after changed has become true.
        if (updateMdlGraph(graph))
            changed = true;
    }
    return changed;
}

} // namespace Ptv::MVXDataControl
