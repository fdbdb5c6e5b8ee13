/*
 * Turns the split points of graph connections into chains of dot nodes. A shared base class walks
 * the graphs, queues the edits of one graph and then applies them, while a small subclass per
 * graph kind supplies the tag names and the children a dot needs there. Node lookups and used uids
 * belong to the current graph and are reset before the next one. The edits come in pairs, first
 * the dots and then the reconnection of the link, and the chain passes from one to the other
 * through a local variable.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201903.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>

#include "core/Msg.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

// Has to equal the literal context in the constructor's QT_TRANSLATE_NOOP calls, since
// translations are looked up by it.
const char* const context201903 = "Ptv::MVXDataControl::MVXFormatUpdater201903";

/// What the next element of a chain of dot nodes connects to: a node and,
/// when one is named, the uid of its output.
struct DotSource
{
    UpdaterElement node;
    // Empty when the connection names no output; the connection made from this source then gets no
    // connRefOutput either.
    QString output;
};

// One deferred edit. collectSplitPoints() queues CreateDots and, directly after it, Reconnect for
// the same connection; applyChanges() relies on that order to give the end of the chain to the
// connection.
struct PendingChange
{
    enum Kind { CreateDots, Reconnect };
    Kind kind = CreateDots;
    /// The node list (CreateDots) or the connection (Reconnect).
    UpdaterElement element;
    // Filled for CreateDots only, as is the source. The order runs from the source of the
    // connection towards its node, and the list is empty when no split point was valid.
    QStringList positions;
    DotSource source;
};

/// Replaces the split points of the connections of one kind of graph by dot
/// nodes. Lookups are per graph: node uids by their text, and the uids in
/// use in the node list and in the FX-map data list, each read once.
class GraphSplitPointsDeleter
{
public:
    // Only a reference to the document is kept, so the document has to outlive the deleter.
    GraphSplitPointsDeleter(UpdaterDocument& document, const QString& graphTag, const QString& nodeListTag,
                            const QString& nodeTag)
        : document(document)
        , graphTag(graphTag)
        , nodeListTag(nodeListTag)
        , nodeTag(nodeTag)
    {
    }
    // replaceSplitPoints() destroys the subclasses through base pointers, which needs a virtual
    // destructor.
    virtual ~GraphSplitPointsDeleter() = default;

    // Collects the changes of a graph in a full walk over its nodes and applies them afterwards.
    // Appending dots during the walk would lengthen the very list being walked, and the new nodes
    // would be visited too. The result is true when at least one dot was created in any graph.
    bool removeSplitPoints()
    {
        bool created = false;
        for (const UpdaterElement& graph : document.elementsByTagName(graphTag)) {
            const UpdaterElement nodeList = graph.firstChildElement(nodeListTag);
            if (nodeList.isNull())
                continue;
            // Has to run before collecting, because the source of a connection is looked up in the
            // index of this graph's own nodes.
            beginGraph(nodeList);
            for (UpdaterElement node = nodeList.firstChildElement(nodeTag); !node.isNull();
                 node = node.nextSiblingElement(nodeTag)) {
                const UpdaterElement connections = node.firstChildElement(QStringLiteral("connections"));
                for (UpdaterElement connection = connections.firstChildElement(QStringLiteral("connection"));
                     !connection.isNull(); connection = connection.nextSiblingElement(QStringLiteral("connection"))) {
                    const UpdaterElement splitPoints = connection.firstChildElement(QStringLiteral("splitpoints"));
                    if (!splitPoints.isNull())
                        collectSplitPoints(nodeList, connection, splitPoints);
                }
            }
            // Applied before the next graph begins, since uids are drawn against the node list of
            // the current graph.
            if (applyChanges())
                created = true;
        }
        return created;
    }

protected:
    /// The "identifier" of a dot node's connection.
    virtual QString connectionIdentifier() const { return QStringLiteral("input"); }
    /// Adds the kind's own children to a new dot node; answers the source
    /// the chain goes on from, or a null source when no dot node can be
    /// made.
    virtual DotSource completeDotNode(UpdaterElement node, const DotSource& source) = 0;

    static QString uidText(const UpdaterElement& element)
    {
        return FormatUpdaterDom::getChildValue(element, QStringLiteral("uid"));
    }

    /// The uids of the list's entries of that tag that are unsigned 32-bit
    /// numbers.
    static QSet<quint32> uidsOf(const UpdaterElement& list, const QString& entryTag)
    {
        QSet<quint32> uids;
        for (UpdaterElement entry = list.firstChildElement(entryTag); !entry.isNull();
             entry = entry.nextSiblingElement(entryTag)) {
            bool ok = false;
            const quint32 uid = uidText(entry).toUInt(&ok, 10);
            if (ok)
                uids.insert(uid);
        }
        return uids;
    }

    /// A new uid, neither 0 nor in the set, added to it.
    static quint32 drawUid(QSet<quint32>& inUse)
    {
        const quint32 uid
            = Ptv::MVXData::UidGenerator::draw([&inUse](std::uint32_t candidate) { return inUse.contains(candidate); });
        // The caller's set grows with each draw, so two dots made in a row get different uids
        // although the list is read only once.
        inUse.insert(uid);
        return uid;
    }

    UpdaterDocument& document;
    /// The uids of the FX-map data entries of the current graph, read on
    /// first use.
    std::optional<QSet<quint32>> dataUids;

private:
    void beginGraph(const UpdaterElement& nodeList)
    {
        nodesByUid.clear();
        for (UpdaterElement node = nodeList.firstChildElement(nodeTag); !node.isNull();
             node = node.nextSiblingElement(nodeTag)) {
            // The first node of a uid text wins.
            const QString uid = uidText(node);
            if (!nodesByUid.contains(uid))
                nodesByUid.insert(uid, node);
        }
        // Reset to "not read yet" rather than to an empty set: the lists are scanned only once a
        // dot is really made, and an empty set would let uids of this graph be drawn again.
        nodeUids.reset();
        dataUids.reset();
    }

    // Queues the edit pair for one connection and takes its split points away. Invalid positions
    // are left out, so three points with one bad position give a chain of two dots.
    void collectSplitPoints(const UpdaterElement& nodeList, UpdaterElement connection,
                            const UpdaterElement& splitPoints)
    {
        QStringList positions;
        for (UpdaterElement point = splitPoints.firstChildElement(QStringLiteral("splitpoint")); !point.isNull();
             point = point.nextSiblingElement(QStringLiteral("splitpoint"))) {
            const QString position = FormatUpdaterDom::getChildValue(point, QStringLiteral("scenepos"));
            if (isValidPosition(position))
                positions.append(position);
        }
        const UpdaterElement source
            = nodesByUid.value(FormatUpdaterDom::getChildValue(connection, QStringLiteral("connRef")));
        // Without a source node the chain has no start; the connection then stays as it is, split
        // points included.
        if (source.isNull())
            return;
        pendingChanges.append({PendingChange::CreateDots,
                               nodeList,
                               positions,
                               {source, FormatUpdaterDom::getChildValue(connection, QStringLiteral("connRefOutput"))}});
        pendingChanges.append({PendingChange::Reconnect, connection, {}, {}});
        // Can be removed at once, because the walk in removeSplitPoints() goes on from the
        // connection and not from this child.
        connection.removeChild(splitPoints);
    }

    // Accepts exactly three numbers parted by single spaces. "96 -32 0" passes; "96 -32" has two
    // parts, and a doubled space adds an empty part that is no number.
    static bool isValidPosition(const QString& position)
    {
        if (position.isEmpty())
            return false;
        const QStringList parts = position.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (parts.size() != 3)
            return false;
        for (const QString& part : parts) {
            bool ok = false;
            part.toDouble(&ok);
            if (!ok)
                return false;
        }
        return true;
    }

    // Works through the queue with the current end of the chain in hand. For a link from A to B
    // with two positions, the first dot connects to A, the second to the first dot, and B's
    // connRef is then set to the uid of the second dot.
    bool applyChanges()
    {
        bool created = false;
        DotSource current;
        for (const PendingChange& change : std::as_const(pendingChanges)) {
            if (change.kind == PendingChange::CreateDots) {
                current = change.source;
                for (const QString& position : change.positions) {
                    const DotSource dot = createDotNode(change.element, position, current);
                    // A dot that could not be made is skipped without breaking the chain: the next
                    // dot, or the connection itself, links to the last source that worked.
                    if (dot.node.isNull() || uidText(dot.node).isEmpty())
                        continue;
                    // Has to be attached before the next round, because the FX-map subclass finds
                    // its graph by going up from the source node, which may be this dot.
                    UpdaterElement(change.element).appendChild(dot.node);
                    current = dot;
                    created = true;
                }
                continue;
            }
            UpdaterElement connection = change.element;
            if (!current.node.isNull() && !uidText(current.node).isEmpty()) {
                UpdaterElement reference = connection.firstChildElement(QStringLiteral("connRef"));
                if (!reference.isNull())
                    setValueAttribute(reference, uidText(current.node));
                UpdaterElement output = connection.firstChildElement(QStringLiteral("connRefOutput"));
                // Dots answer an empty output, so a connRefOutput that named an output of the
                // former source has to go. If no dot was made, the original source is still
                // current and its own output is written back.
                if (current.output.isEmpty()) {
                    if (!output.isNull())
                        connection.removeChild(output);
                } else if (output.isNull()) {
                    FormatUpdaterDom::appendValueElement(connection, QStringLiteral("connRefOutput"), current.output);
                } else {
                    setValueAttribute(output, current.output);
                }
            }
            // Ends the chain, so nothing of it reaches a later connection.
            current = DotSource();
        }
        pendingChanges.clear();
        return created;
    }

    // Builds a dot with a fresh uid, its position and one connection back to the source. The node
    // is not yet part of the tree when completeDotNode() gets it; applyChanges() appends it only
    // after that succeeded.
    DotSource createDotNode(const UpdaterElement& nodeList, const QString& position, const DotSource& source)
    {
        if (nodeList.isNull())
            return {};
        if (!nodeUids)
            nodeUids = uidsOf(nodeList, nodeTag);
        UpdaterElement node = document.createElement(nodeTag);
        FormatUpdaterDom::appendValueElement(node, QStringLiteral("uid"), QString::number(drawUid(*nodeUids)));
        FormatUpdaterDom::appendValueElement(node.appendElement(QStringLiteral("GUILayout")), QStringLiteral("gpos"),
                                             position);
        UpdaterElement connection
            = node.appendElement(QStringLiteral("connections")).appendElement(QStringLiteral("connection"));
        FormatUpdaterDom::appendValueElement(connection, QStringLiteral("identifier"), connectionIdentifier());
        FormatUpdaterDom::appendValueElement(connection, QStringLiteral("connRef"), uidText(source.node));
        // Only the first dot of a chain can get this element, as the later ones start from a dot,
        // whose output is empty.
        if (!source.output.isEmpty())
            FormatUpdaterDom::appendValueElement(connection, QStringLiteral("connRefOutput"), source.output);
        return completeDotNode(node, source);
    }

    const QString graphTag;
    const QString nodeListTag;
    const QString nodeTag;
    QList<PendingChange> pendingChanges;
    // Keyed by the uid as written, because connRef is matched as text. Dots are not added; the
    // chain holds them directly.
    QHash<QString, UpdaterElement> nodesByUid;
    std::optional<QSet<quint32>> nodeUids;
};

// Dots of compositing graphs: one output and a passthrough filter without parameters.
class MVXCompGraphSplitPointsDeleter : public GraphSplitPointsDeleter
{
public:
    explicit MVXCompGraphSplitPointsDeleter(UpdaterDocument& document)
        : GraphSplitPointsDeleter(document, QStringLiteral("graph"), QStringLiteral("compNodes"),
                                  QStringLiteral("compNode"))
    {
    }

protected:
    DotSource completeDotNode(UpdaterElement node, const DotSource& source) override
    {
        // The type of the source output travels down the chain: the first dot copies it from the
        // source, the second from the first dot. "1" stands in when no output matches or the
        // matching one has no type.
        QString compType = getSourceCompType(source);
        if (compType.isEmpty())
            compType = QStringLiteral("1");
        UpdaterElement output
            = node.appendElement(QStringLiteral("compOutputs")).appendElement(QStringLiteral("compOutput"));
        // Output uids are only kept apart from 0.
        const quint32 outputUid = Ptv::MVXData::UidGenerator::draw({});
        FormatUpdaterDom::appendValueElement(output, QStringLiteral("uid"), QString::number(outputUid));
        FormatUpdaterDom::appendValueElement(output, QStringLiteral("comptype"), compType);
        UpdaterElement filter
            = node.appendElement(QStringLiteral("compImplementation")).appendElement(QStringLiteral("compFilter"));
        FormatUpdaterDom::appendValueElement(filter, QStringLiteral("filter"), QStringLiteral("passthrough"));
        filter.appendElement(QStringLiteral("parameters"));
        return {node, QString()};
    }

private:
    static QString getSourceCompType(const DotSource& source)
    {
        const UpdaterElement outputs = source.node.firstChildElement(QStringLiteral("compOutputs"));
        for (UpdaterElement output = outputs.firstChildElement(QStringLiteral("compOutput")); !output.isNull();
             output = output.nextSiblingElement(QStringLiteral("compOutput"))) {
            // An empty output or "0" takes the first compOutput. With outputs 11 and 12, a source
            // output of "12" skips the first and answers the comptype of the second.
            if (source.output.isEmpty() || source.output == QLatin1String("0") || uidText(output) == source.output)
                return FormatUpdaterDom::getChildValue(output, QStringLiteral("comptype"));
        }
        return {};
    }
};

// Dots of function graphs, which sit in dynamicValue elements: a passthrough function carrying the
// type of its source.
class MVXFuncGraphSplitPointsDeleter : public GraphSplitPointsDeleter
{
public:
    explicit MVXFuncGraphSplitPointsDeleter(UpdaterDocument& document)
        : GraphSplitPointsDeleter(document, QStringLiteral("dynamicValue"), QStringLiteral("paramNodes"),
                                  QStringLiteral("paramNode"))
    {
    }

protected:
    DotSource completeDotNode(UpdaterElement node, const DotSource& source) override
    {
        FormatUpdaterDom::appendValueElement(node, QStringLiteral("function"), QStringLiteral("passthrough"));
        // Each dot stores the type it was given, so a later dot of the chain reads the same one.
        // The fixed number is used only if the source has no type element.
        const UpdaterElement type = source.node.firstChildElement(QStringLiteral("type"));
        FormatUpdaterDom::appendValueElement(
            node, QStringLiteral("type"), type.isNull() ? QStringLiteral("131072") : FormatUpdaterDom::getValue(type));
        return {node, QString()};
    }
};

// Dots of FX-map graphs. Here a dot has two parts, the node and an entry in the graph's data list,
// tied together by the uid of the entry.
class MVXFxMapGraphSplitPointsDeleter : public GraphSplitPointsDeleter
{
public:
    explicit MVXFxMapGraphSplitPointsDeleter(UpdaterDocument& document)
        : GraphSplitPointsDeleter(document, QStringLiteral("paramsGraph"), QStringLiteral("paramsGraphNodes"),
                                  QStringLiteral("paramsGraphNode"))
    {
    }

protected:
    QString connectionIdentifier() const override { return QStringLiteral("output"); }

    DotSource completeDotNode(UpdaterElement node, const DotSource& source) override
    {
        // Goes up from the source, not from the new node, which has no parent yet: node, then node
        // list, then graph.
        UpdaterElement datas
            = source.node.parentElement().parentElement().firstChildElement(QStringLiteral("paramsGraphDatas"));
        // Left before anything is added to the data list, so a refused dot leaves no stray entry
        // behind.
        if (datas.isNull())
            return {};
        FormatUpdaterDom::appendValueElement(node, QStringLiteral("type"), QStringLiteral("passthrough"));
        if (!dataUids)
            dataUids = uidsOf(datas, QStringLiteral("paramsGraphData"));
        const QString uid = QString::number(drawUid(*dataUids));
        // Counted before the entry is appended: with three children already there, the new one is
        // named "Parameter_node_4".
        const int number = datas.childNodeCount() + 1;
        UpdaterElement data = datas.appendElement(QStringLiteral("paramsGraphData"));
        FormatUpdaterDom::appendValueElement(data, QStringLiteral("identifier"),
                                             QStringLiteral("Parameter_node_%1").arg(number));
        FormatUpdaterDom::appendValueElement(data, QStringLiteral("uid"), uid);
        FormatUpdaterDom::appendValueElement(data, QStringLiteral("type"), QStringLiteral("passthrough"));
        FormatUpdaterDom::appendValueElement(node, QStringLiteral("data"), uid);
        return {node, QString()};
    }
};

// Dots of MDL graphs; the passthrough implementation takes nothing from the source, so that
// argument is unused.
class MDLGraphSplitPointsDeleter : public GraphSplitPointsDeleter
{
public:
    explicit MDLGraphSplitPointsDeleter(UpdaterDocument& document)
        : GraphSplitPointsDeleter(document, QStringLiteral("mdl_graph"), QStringLiteral("nodes"),
                                  QStringLiteral("mdl_node"))
    {
    }

protected:
    DotSource completeDotNode(UpdaterElement node, const DotSource&) override
    {
        node.appendElement(QStringLiteral("mdl_node_implementation"))
            .appendElement(QStringLiteral("mdl_node_implementation_passthrough"));
        return {node, QString()};
    }
};

} // namespace

MVXFormatUpdater201903::MVXFormatUpdater201903(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, true,
        {context201903, "Zel::Core::MVXFormatUpdater201903",
         QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201903", "Replace SplitPoints by Dot Nodes."),
         QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201903", "Replace SplitPoints by Dot Nodes.")},
        0)
{
}

bool MVXFormatUpdater201903::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context201903, false);
    settings.summary = translate(context201903, "The document has been successfully updated.");
    return UpdaterTools::runDomUpdate(
        device, report, progress, settings,
        [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) { return replaceSplitPoints(document); });
}

bool MVXFormatUpdater201903::replaceSplitPoints(UpdaterDocument& document)
{
    // Each deleter brings its own tag names, so nodes of one graph kind are not looked up among
    // those of another.
    std::unique_ptr<GraphSplitPointsDeleter> deleters[] = {
        std::make_unique<MVXCompGraphSplitPointsDeleter>(document),
        std::make_unique<MVXFuncGraphSplitPointsDeleter>(document),
        std::make_unique<MVXFxMapGraphSplitPointsDeleter>(document),
        std::make_unique<MDLGraphSplitPointsDeleter>(document),
    };
    bool created = false;
    for (const auto& deleter : deleters) {
        // Called for each kind even after one has reported a dot; a short-circuiting "or" with the
        // call on its right would skip the remaining graphs.
        if (deleter->removeSplitPoints())
            created = true;
    }
    return created;
}

} // namespace Ptv::MVXDataControl
