/*
 * Adds an output node to each Vessium model graph whose root node can be resolved. update() runs
 * addOutputNodes() on the parsed document, which picks the graphs by their structure
 * implementation and passes them one by one to addOutputNode(). That function first reads all it
 * needs, namely the root node, the root's first output and the uids in use, and only then appends
 * the new node, its connection to the root and the graph output. A graph that lacks any of the
 * required parts is left as it was, and the others are still handled.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater202203StructureOutputNode.h"

#include <QSet>

#include "core/Msg.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202203 = "Ptv::MVXDataControl::MVXFormatUpdater202203StructureOutputNode";

// Accepts decimal text that fits 32 bits. Empty, negative or larger input gives false and sets uid
// to 0, so callers must test the result rather than the number: 0 can also be a value that was
// really read.
bool readUid(const QString& text, quint32& uid)
{
    bool ok = false;
    uid = text.toUInt(&ok, 10);
    return ok;
}

/// A uid neither 0 nor in the set; the set is not changed.
quint32 drawUidAgainst(const QSet<quint32>& used)
{
    // The predicate answers true for a candidate that is taken. It holds the set by reference,
    // which is enough because it is used only during this call.
    return Ptv::MVXData::UidGenerator::draw([&used](std::uint32_t candidate) { return used.contains(candidate); });
}

/// The position of the output node: the root's, 180 further right. Each
/// coordinate keeps the precision its text had.
QString outputNodePosition(const QString& rootPosition)
{
    // Exactly three parts are required. Empty text splits into one empty part and a doubled space
    // yields an extra one, so both end in the fixed position "180 0 0".
    const QStringList parts = rootPosition.split(QLatin1Char(' '));
    if (parts.size() != 3)
        return QStringLiteral("180 0 0");
    // Only x moves, for instance from 20 to 200. The other two are shifted by 0 so that they go
    // through the same number formatting.
    return FormatUpdaterDom::shiftedNumber(parts.at(0), 180.0) + QLatin1Char(' ')
        + FormatUpdaterDom::shiftedNumber(parts.at(1), 0.0) + QLatin1Char(' ')
        + FormatUpdaterDom::shiftedNumber(parts.at(2), 0.0);
}

bool addOutputNode(UpdaterElement graph)
{
    // Everything up to the first appendElement only reads, so each early return leaves the graph
    // untouched. Keep new checks above that point, or a refused graph would be left with half a
    // node.
    quint32 rootUid = 0;
    if (!readUid(FormatUpdaterDom::getChildValue(graph, QStringLiteral("root_node_uid")), rootUid))
        return false;
    UpdaterElement nodes = graph.firstChildElement(QStringLiteral("nodes"));
    const QList<UpdaterElement> nodeList = nodes.elementsByTagName(QStringLiteral("mdl_node"));
    UpdaterElement root;
    QSet<quint32> nodeUids;
    // The loop goes on after the root is found, because the draw below needs the uids of all
    // nodes. If several nodes carry the root's uid, the last one is taken. A node with an
    // unreadable uid is passed over and cannot become the root.
    for (const UpdaterElement& node : nodeList) {
        quint32 uid = 0;
        if (!readUid(FormatUpdaterDom::getChildValue(node, QStringLiteral("uid")), uid))
            continue;
        nodeUids.insert(uid);
        if (uid == rootUid)
            root = node;
    }
    if (root.isNull())
        return false;

    // The new node is fed by the root's first output bridging, so a root without one, or with an
    // unreadable uid in it, cannot be connected and the graph is skipped.
    const UpdaterElement rootBridgings = FormatUpdaterDom::getChildElement(
        root, {QStringLiteral("mdl_node_implementation"), QStringLiteral("mdl_node_implementation_mdl_instance"),
               QStringLiteral("outputBridgings")});
    const UpdaterElement firstBridging = rootBridgings.firstChildElement(QStringLiteral("outputBridging"));
    quint32 rootOutput = 0;
    if (firstBridging.isNull()
        || !readUid(FormatUpdaterDom::getChildValue(firstBridging, QStringLiteral("uid")), rootOutput))
        return false;

    // Collected from the root's bridgings, so the uid drawn for the new node's output differs from
    // each readable output uid of the root.
    QSet<quint32> bridgingUids;
    for (const UpdaterElement& bridging : rootBridgings.elementsByTagName(QStringLiteral("outputBridging"))) {
        quint32 uid = 0;
        if (readUid(FormatUpdaterDom::getChildValue(bridging, QStringLiteral("uid")), uid))
            bridgingUids.insert(uid);
    }
    // Node and bridging uids are drawn against separate sets: one must be new among the graph's
    // nodes, the other among the root's outputs.
    const quint32 nodeUid = drawUidAgainst(nodeUids);
    const quint32 bridgingUid = drawUidAgainst(bridgingUids);

    const QString position = outputNodePosition(FormatUpdaterDom::getValue(
        FormatUpdaterDom::getChildElement(root, {QStringLiteral("GUILayout"), QStringLiteral("gpos")})));

    UpdaterElement node = nodes.appendElement(QStringLiteral("mdl_node"));
    FormatUpdaterDom::appendValueElement(node, QStringLiteral("uid"), QString::number(nodeUid));
    UpdaterElement connection
        = node.appendElement(QStringLiteral("connections")).appendElement(QStringLiteral("connection"));
    // The identifier names the operand this connection feeds and must equal the "value" operand
    // created below. connRef holds the root's node uid and connRefOutput the uid of its first
    // output bridging, not the other way round.
    FormatUpdaterDom::appendValueElement(connection, QStringLiteral("identifier"), QStringLiteral("value"));
    FormatUpdaterDom::appendValueElement(connection, QStringLiteral("connRef"), QString::number(rootUid));
    FormatUpdaterDom::appendValueElement(connection, QStringLiteral("connRefOutput"), QString::number(rootOutput));
    UpdaterElement instance = node.appendElement(QStringLiteral("mdl_node_implementation"))
                                  .appendElement(QStringLiteral("mdl_node_implementation_mdl_instance"));
    FormatUpdaterDom::appendValueElement(instance, QStringLiteral("mdl_path"),
                                         QStringLiteral("structure::Structure::NodeOutputSceneTree"));
    UpdaterElement operand
        = instance.appendElement(QStringLiteral("mdl_operands")).appendElement(QStringLiteral("mdloperandvalue"));
    FormatUpdaterDom::appendValueElement(operand, QStringLiteral("name"), QStringLiteral("value"));
    FormatUpdaterDom::appendValueElement(operand, QStringLiteral("type"), QStringLiteral("custom{scenetree}"));
    // The operand keeps an empty constructor as its default, while its actual input comes through
    // the connection above.
    FormatUpdaterDom::appendValueElement(operand, QStringLiteral("value"), QStringLiteral("custom{scenetree}()"));
    UpdaterElement meta = operand.appendElement(QStringLiteral("mdl_operand_meta_data"));
    FormatUpdaterDom::appendValueElement(meta, QStringLiteral("accept_connection"), QStringLiteral("1"));
    FormatUpdaterDom::appendValueElement(meta, QStringLiteral("is_default_value"), QStringLiteral("1"));
    UpdaterElement bridging
        = instance.appendElement(QStringLiteral("outputBridgings")).appendElement(QStringLiteral("outputBridging"));
    FormatUpdaterDom::appendValueElement(bridging, QStringLiteral("uid"), QString::number(bridgingUid));
    // The same identifier, "output", is given to the graph output at the end; the two must stay
    // equal for the graph output to name this bridging.
    FormatUpdaterDom::appendValueElement(bridging, QStringLiteral("identifier"), QStringLiteral("output"));
    FormatUpdaterDom::appendValueElement(node.appendElement(QStringLiteral("GUILayout")), QStringLiteral("gpos"),
                                         position);

    // Comes last, once the node it refers to is complete. The graph output refers to the new node,
    // no longer to the root.
    FormatUpdaterDom::appendGraphOutput(graph, QString::number(nodeUid), QStringLiteral("output"));
    return true;
}

} // namespace

MVXFormatUpdater202203StructureOutputNode::MVXFormatUpdater202203StructureOutputNode(
    const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202203, nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202203StructureOutputNode",
                                          "Add new Output node."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202203StructureOutputNode",
                                          "Add a new node of type Structure::NodeOutputSceneTree atfer the current "
                                          "root node of a Vessium model graph.")},
                       0)
{
}

bool MVXFormatUpdater202203StructureOutputNode::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                       Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202203, false);
    settings.summary = translate(context202203, "The Vessium model graph has been updated successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return addOutputNodes(document);
                                      });
}

bool MVXFormatUpdater202203StructureOutputNode::addOutputNodes(UpdaterDocument& document)
{
    // Records whether at least one graph was extended; a graph that is skipped or refused does not
    // reset it.
    bool changed = false;
    for (const UpdaterElement& graph : document.elementsByTagName(QStringLiteral("mdl_graph"))) {
        // The nested implementation element is what marks a model graph. Other MDL graphs are
        // passed over here, and MVXFormatUpdater202204MDLOutput applies the opposite test to pick
        // them.
        if (FormatUpdaterDom::getChildElement(graph, {QStringLiteral("mdl_graph_implementation"),
                                                      QStringLiteral("structure_graph_implementation")})
                .isNull())
            continue;
        if (addOutputNode(graph))
            changed = true;
    }
    return changed;
}

} // namespace Ptv::MVXDataControl
