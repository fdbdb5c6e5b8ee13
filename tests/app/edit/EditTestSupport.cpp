/*
 * Writes package files as XML text for the edit tests and reads the results back as DOM elements.
 * Small builders make inputs, outputs, nodes and presets; their texts are joined in the fields of
 * a Graph, which graphXml and then packageXml wrap into a whole file. EditFolder holds the files
 * of a test and runs the program on them. On the way back, readDocument and graphElement lead to a
 * graph, and the other readers search below it. The builders escape nothing, so texts passed in
 * must already be valid XML. The readers answer null elements or empty values when something is
 * missing, so lookups can be chained without checks in between.
 */
#include "EditTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace EditTest {

// `items` are the finished elements of the content. Both version fields take the same current
// version, and the file UID is fixed, so equal arguments give equal text while different packages
// share that UID.
QString packageXml(const QString& identifier, const QString& items, const QString& dependencies)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"") + identifier +
           QStringLiteral("\"/><formatVersion v=\"") + AppTest::currentVersion() +
           QStringLiteral("\"/><updaterVersion v=\"") + AppTest::currentVersion() +
           QStringLiteral("\"/><fileUID v=\"{00000000-0000-4000-8000-000000000022}\"/><versionUID v=\"0\"/>"
                          "<dependencies>") +
           dependencies + QStringLiteral("</dependencies><content>") + items +
           QStringLiteral("</content></package>\n");
}

// Attributes, primary input and options are left out when unset; the other lists are written even
// when empty. References between the parts are uids that the caller must keep consistent, as
// nothing is checked here.
QString graphXml(const Graph& graph)
{
    QString xml = QStringLiteral("<graph><identifier v=\"") + graph.identifier + QStringLiteral("\"/><uid v=\"") +
                  QString::number(graph.uid) + QStringLiteral("\"/>");
    if (!graph.attributes.isEmpty())
        xml += QStringLiteral("<attributes>") + graph.attributes + QStringLiteral("</attributes>");
    xml += QStringLiteral("<paraminputs>") + graph.inputs + QStringLiteral("</paraminputs>");
    // 0 stands for no primary input, so an input with uid 0 could not be named here.
    if (graph.primaryInput)
        xml += QStringLiteral("<primaryInput v=\"%1\"/>").arg(graph.primaryInput);
    xml += QStringLiteral("<graphOutputs>") + graph.outputs + QStringLiteral("</graphOutputs><compNodes>") +
           graph.nodes + QStringLiteral("</compNodes><baseParameters>") + graph.baseParameters +
           QStringLiteral("</baseParameters>");
    if (!graph.options.isEmpty())
        xml += QStringLiteral("<options>") + graph.options + QStringLiteral("</options>");
    xml += QStringLiteral("<root><rootOutputs>") + graph.rootOutputs + QStringLiteral("</rootOutputs></root>");
    xml += QStringLiteral("<mvxpresets>") + graph.presets + QStringLiteral("</mvxpresets></graph>");
    return xml;
}

// `value` is a whole element such as <constantValueFloat1 v="0.5"/>, not a bare number, and has to
// fit `type`. `attributes` go inside an element of their own near the start, `extra` goes in as it
// is at the end.
QString inputXml(const QString& identifier, unsigned uid, unsigned type, bool connectable, const QString& value,
                 const QString& attributes, const QString& extra)
{
    QString xml = QStringLiteral("<paraminput><identifier v=\"") + identifier + QStringLiteral("\"/><uid v=\"") +
                  QString::number(uid) + QStringLiteral("\"/>");
    if (!attributes.isEmpty())
        xml += QStringLiteral("<attributes>") + attributes + QStringLiteral("</attributes>");
    if (connectable)
        xml += QStringLiteral("<isConnectable v=\"1\"/>");
    xml += QStringLiteral("<type v=\"%1\"/>").arg(type);
    // Without a value there is no defaultValue element at all, as for the image inputs of
    // noiseGraph.
    if (!value.isEmpty())
        xml += QStringLiteral("<defaultValue>") + value + QStringLiteral("</defaultValue>");
    xml += QStringLiteral("<defaultWidget><name v=\"\"/><options/></defaultWidget>") + extra +
           QStringLiteral("</paraminput>");
    return xml;
}

// With `channels` at 0 the element is left out; output c of noiseGraph passes 2 and gets <channels
// v="2"/>.
QString outputXml(const QString& identifier, unsigned uid, unsigned channels, const QString& attributes,
                  const QString& extra)
{
    QString xml = QStringLiteral("<graphoutput><identifier v=\"") + identifier + QStringLiteral("\"/><uid v=\"") +
                  QString::number(uid) + QStringLiteral("\"/>");
    if (!attributes.isEmpty())
        xml += QStringLiteral("<attributes>") + attributes + QStringLiteral("</attributes>");
    xml += extra;
    if (channels)
        xml += QStringLiteral("<channels v=\"%1\"/>").arg(channels);
    return xml + QStringLiteral("</graphoutput>");
}

// The name comes first in the arguments but the components come first in the XML; both are
// strings, so swapping them would still compile.
QString usageXml(const QString& name, const QString& components, const QString& colorSpace)
{
    QString xml = QStringLiteral("<usage><components v=\"") + components + QStringLiteral("\"/><name v=\"") + name +
                  QStringLiteral("\"/>");
    if (!colorSpace.isEmpty())
        xml += QStringLiteral("<colorspace v=\"") + colorSpace + QStringLiteral("\"/>");
    return xml + QStringLiteral("</usage>");
}

namespace {

// Turns links into the connections of the node that receives them: {"input1", 200, 210} feeds its
// input1 from output 210 of node 200. A node without links gets no connections element.
QString editLinksXml(const QList<Link>& links)
{
    if (links.isEmpty())
        return QString();
    QString xml = QStringLiteral("<connections>");
    for (const Link& link : links)
        xml += QStringLiteral("<connection><identifier v=\"%1\"/><connRef v=\"%2\"/><connRefOutput v=\"%3\"/>"
                              "</connection>")
                   .arg(link.input)
                   .arg(link.node)
                   .arg(link.output);
    return xml + QStringLiteral("</connections>");
}

// The third coordinate is fixed at 0; nodePosition reads the first two back.
QString editPositionXml(const QPointF& position)
{
    return QStringLiteral("<GUILayout><gpos v=\"%1 %2 0\"/></GUILayout>").arg(position.x()).arg(position.y());
}

} // namespace

// `entry` is the uid of the graph input the node brings in: in noiseGraph node 200 has entry 10,
// which is img. `outputUid` is what links from this node must name.
QString inputNodeXml(unsigned uid, unsigned outputUid, unsigned entry, const QPointF& position)
{
    // Each arg chain belongs to the literal right before it, since member calls bind tighter than
    // +. So %1 is the node's uid in the first literal and the output's uid in the second.
    return QStringLiteral("<compNode><uid v=\"%1\"/>").arg(uid) + editPositionXml(position) +
           QStringLiteral("<compOutputs><compOutput><uid v=\"%1\"/><comptype v=\"1\"/></compOutput></compOutputs>"
                          "<compImplementation><compInputBridge><entry v=\"%2\"/><parameters/></compInputBridge>"
                          "</compImplementation></compNode>")
               .arg(outputUid)
               .arg(entry);
}

// Builds a node with one output. `parameters` holds finished parameter elements and is added after
// the substitution, so its text is not searched for markers.
QString filterNodeXml(unsigned uid, unsigned outputUid, const QString& filter, const QList<Link>& links,
                      const QPointF& position, const QString& parameters)
{
    return QStringLiteral("<compNode><uid v=\"%1\"/>").arg(uid) + editLinksXml(links) + editPositionXml(position) +
           QStringLiteral("<compOutputs><compOutput><uid v=\"%1\"/><comptype v=\"1\"/></compOutput></compOutputs>"
                          "<compImplementation><compFilter><filter v=\"%2\"/><parameters>")
               .arg(outputUid)
               .arg(filter) +
           parameters + QStringLiteral("</parameters></compFilter></compImplementation></compNode>");
}

// `output` is the uid of the graph output this node feeds, for instance 30 for output a. The node
// ends a chain and so has no compOutputs of its own.
QString outputNodeXml(unsigned uid, unsigned output, const QList<Link>& links, const QPointF& position)
{
    return QStringLiteral("<compNode><uid v=\"%1\"/>").arg(uid) + editLinksXml(links) + editPositionXml(position) +
           QStringLiteral("<compImplementation><compOutputBridge><output v=\"%1\"/></compOutputBridge>"
                          "</compImplementation></compNode>")
               .arg(output);
}

// `inputs` may be empty, and labels may repeat within a graph; noiseGraph uses both.
QString presetXml(const QString& label, const QString& inputs)
{
    return QStringLiteral("<mvxpreset><label v=\"") + label + QStringLiteral("\"/><presetinputs>") + inputs +
           QStringLiteral("</presetinputs></mvxpreset>");
}

QString presetInputXml(const QString& identifier, unsigned uid, unsigned type, const QString& value)
{
    // Marker numbers start again in the last literal, where %1 is the type; the identifier and the
    // value are joined on between the two substitutions.
    return QStringLiteral("<presetinput><uid v=\"%1\"/><identifier v=\"").arg(uid) + identifier +
           QStringLiteral("\"/><paramValue>") + value + QStringLiteral("</paramValue><type v=\"%1\"/></presetinput>")
                                                            .arg(type);
}

// The shared sample graph. Its parts refer to each other by uid: 10 and 11 are the image inputs,
// 20 to 24 the value inputs, 30 to 32 the outputs, 200 to 205 the nodes and 210 to 212 the nodes'
// outputs. Changing one of them means changing its references in links, root outputs, presets and
// the primary input.
Graph noiseGraph()
{
    Graph graph;
    graph.identifier = QStringLiteral("noise");
    graph.uid = 100;
    graph.attributes = QStringLiteral(
        "<category v=\"Generators\"/><label v=\"Noise\"/><author v=\"me\"/><authorURL v=\"http://example.org\"/>"
        "<tags v=\"a;b\"/><description v=\"A noise\"/><usertags v=\"user\"/>"
        "<icon><datalength v=\"3\"/><format v=\"png\"/><strdata v=\"QUJD\"/></icon><hideInLibrary v=\"1\"/>"
        "<physicalSize v=\"1 2 3\"/>");
    // The inputs img and roughness carry groups, descriptions and a visibility condition on flag,
    // which is itself the last input; count, tint and name have just a type and a default.
    graph.inputs =
        inputXml(QStringLiteral("img"), 10, 1, true, QString(),
                 QStringLiteral("<label v=\"Image\"/><description v=\"The image\"/>"),
                 QStringLiteral("<usages>") + usageXml(QStringLiteral("baseColor"), QStringLiteral("RGB")) +
                     QStringLiteral("</usages><group v=\"Inputs\"/><visibleIf v=\"flag\"/>")) +
        inputXml(QStringLiteral("mask"), 11, 2, true, QString(), QStringLiteral("<label v=\"Mask\"/>")) +
        inputXml(QStringLiteral("roughness"), 20, 256, false, QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"),
                 QStringLiteral("<label v=\"Roughness\"/><description v=\"How rough\"/>"),
                 QStringLiteral("<group v=\"Surface\"/><visibleIf v=\"flag\"/>")) +
        inputXml(QStringLiteral("count"), 21, 16, false, QStringLiteral("<constantValueInt1 v=\"4\"/>")) +
        inputXml(QStringLiteral("tint"), 22, 1024, false, QStringLiteral("<constantValueFloat3 v=\"1 0.5 0\"/>")) +
        inputXml(QStringLiteral("name"), 23, 16384, false, QStringLiteral("<constantValueString v=\"abc\"/>")) +
        inputXml(QStringLiteral("flag"), 24, 4, false, QStringLiteral("<constantValueBool v=\"0\"/>"));
    // The uid of img.
    graph.primaryInput = 10;
    graph.outputs =
        outputXml(QStringLiteral("a"), 30, 0, QStringLiteral("<label v=\"A\"/><description v=\"First\"/>"),
                  QStringLiteral("<usages>") + usageXml(QStringLiteral("baseColor"), QStringLiteral("RGBA"),
                                                        QStringLiteral("sRGB")) +
                      QStringLiteral("</usages><group v=\"Out\"/><visibleIf v=\"flag\"/>")) +
        outputXml(QStringLiteral("b"), 31) + outputXml(QStringLiteral("c"), 32, 2);
    // Two separate chains: img goes through node 202 to both a and b, while mask goes straight to
    // c. Removing c therefore leaves mask without a consumer, while removing a still leaves b on
    // node 202.
    graph.nodes = inputNodeXml(200, 210, 10, QPointF(-200, 0)) + inputNodeXml(201, 211, 11, QPointF(-200, 100)) +
                  filterNodeXml(202, 212, QStringLiteral("levels"), {{QStringLiteral("input1"), 200, 210}},
                                QPointF(0, 0)) +
                  outputNodeXml(203, 30, {{QStringLiteral("inputNodeOutput"), 202, 212}}, QPointF(200, 0)) +
                  outputNodeXml(204, 31, {{QStringLiteral("inputNodeOutput"), 202, 212}}, QPointF(200, 100)) +
                  outputNodeXml(205, 32, {{QStringLiteral("inputNodeOutput"), 201, 211}}, QPointF(200, 200));
    // One entry per graph output, tied to it by uid; the first alone has mipmaps and a format
    // other than 0.
    graph.rootOutputs = QStringLiteral("<rootOutput><output v=\"30\"/><format v=\"2\"/><mipmaps v=\"3\"/>"
                                       "<usertag v=\"\"/></rootOutput>"
                                       "<rootOutput><output v=\"31\"/><format v=\"0\"/><usertag v=\"\"/></rootOutput>"
                                       "<rootOutput><output v=\"32\"/><format v=\"0\"/><usertag v=\"\"/></rootOutput>");
    // Two presets share the label Soft and differ in their values, 0.25 and 0.75 for roughness, so
    // a label does not name one preset here. Plain sets count alone and Empty sets nothing.
    graph.presets =
        presetXml(QStringLiteral("Soft"),
                  presetInputXml(QStringLiteral("roughness"), 20, 256, QStringLiteral("<constantValueFloat1 v=\"0.25\"/>")) +
                      presetInputXml(QStringLiteral("count"), 21, 16, QStringLiteral("<constantValueInt1 v=\"3\"/>"))) +
        presetXml(QStringLiteral("Plain"),
                  presetInputXml(QStringLiteral("count"), 21, 16, QStringLiteral("<constantValueInt1 v=\"7\"/>"))) +
        presetXml(QStringLiteral("Soft"),
                  presetInputXml(QStringLiteral("roughness"), 20, 256, QStringLiteral("<constantValueFloat1 v=\"0.75\"/>"))) +
        presetXml(QStringLiteral("Empty"), QString());
    return graph;
}

QString noisePackageXml()
{
    return packageXml(QStringLiteral("noise"), graphXml(noiseGraph()));
}

// Text of a separate presets file. Its presets are written differently from those of presetXml:
// the rollback test gives label, identifier and value as attributes, not as child elements.
QString presetsFileXml(const QString& presets)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvxpresets formatversion=\"1\">") + presets +
           QStringLiteral("</mvxpresets>\n");
}

// ---- Reading ------------------------------------------------------------------------

QDomDocument readDocument(const QString& path)
{
    QDomDocument document;
    QFile file(path);
    // A file that cannot be opened and one that is not well-formed both give a null document, in
    // which the lookups find nothing, so a test fails at its own check.
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return QDomDocument();
    return document;
}

// Direct children only, in document order. A null parent gives an empty list.
QList<QDomElement> children(const QDomElement& parent, const QString& name)
{
    QList<QDomElement> result;
    for (QDomElement child = parent.firstChildElement(name); !child.isNull(); child = child.nextSiblingElement(name))
        result.append(child);
    return result;
}

// Follows the first child of the given name at each step and does not go back to try a sibling:
// "paramValue/dynamicValue" fails if the first paramValue has no dynamicValue, even when a second
// one has. An empty path answers the parent.
QDomElement elementAt(const QDomElement& parent, const QString& path)
{
    QDomElement element = parent;
    for (const QString& step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        element = element.firstChildElement(step);
        if (element.isNull())
            return element;
    }
    return element;
}

// A missing element, a missing attribute and an empty v all compare equal to an empty string;
// elementAt tells a missing element from an empty one.
QString valueAt(const QDomElement& parent, const QString& path)
{
    const QDomElement element = elementAt(parent, path);
    if (element.isNull() || !element.hasAttribute(QStringLiteral("v")))
        return QString();
    return element.attribute(QStringLiteral("v"));
}

namespace {

// Groups may hold further groups, so this calls itself on their content and adds graphs in
// document order. Other kinds of items are passed over, and a group without content adds nothing.
void collectEditGraphs(const QDomElement& content, QList<QDomElement>& graphs)
{
    for (QDomElement item = content.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
        if (item.tagName() == QLatin1String("graph"))
            graphs.append(item);
        else if (item.tagName() == QLatin1String("group"))
            collectEditGraphs(item.firstChildElement(QStringLiteral("content")), graphs);
    }
}

QList<QDomElement> editGraphs(const QDomDocument& document)
{
    QList<QDomElement> graphs;
    collectEditGraphs(document.documentElement().firstChildElement(QStringLiteral("content")), graphs);
    return graphs;
}

// Shared by the input and output lookups, which differ in the list and the tag. The first entry
// with the identifier is the answer, or a null element if there is none.
QDomElement editInterfaceEntry(const QDomElement& list, const QString& tag, const QString& identifier)
{
    for (const QDomElement& entry : children(list, tag)) {
        if (valueAt(entry, QStringLiteral("identifier")) == identifier)
            return entry;
    }
    return QDomElement();
}

} // namespace

// Also finds graphs inside groups. If two groups hold graphs of the same identifier, the one
// earlier in the document is returned.
QDomElement graphElement(const QDomDocument& document, const QString& identifier)
{
    for (const QDomElement& graph : editGraphs(document)) {
        if (valueAt(graph, QStringLiteral("identifier")) == identifier)
            return graph;
    }
    return QDomElement();
}

// In document order with repeats kept, so a test can check the order and the number of graphs too.
QStringList graphIdentifiers(const QDomDocument& document)
{
    QStringList identifiers;
    for (const QDomElement& graph : editGraphs(document))
        identifiers.append(valueAt(graph, QStringLiteral("identifier")));
    return identifiers;
}

QDomElement graphInput(const QDomElement& graph, const QString& identifier)
{
    return editInterfaceEntry(graph.firstChildElement(QStringLiteral("paraminputs")), QStringLiteral("paraminput"),
                              identifier);
}

QDomElement graphOutput(const QDomElement& graph, const QString& identifier)
{
    return editInterfaceEntry(graph.firstChildElement(QStringLiteral("graphOutputs")), QStringLiteral("graphoutput"),
                              identifier);
}

// `kind` is the tag below compImplementation, such as compFilter, compInputBridge or
// compOutputBridge.
QList<QDomElement> nodesOfKind(const QDomElement& graph, const QString& kind)
{
    QList<QDomElement> nodes;
    for (const QDomElement& node : children(graph.firstChildElement(QStringLiteral("compNodes")),
                                            QStringLiteral("compNode"))) {
        if (!elementAt(node, QStringLiteral("compImplementation/") + kind).isNull())
            nodes.append(node);
    }
    return nodes;
}

// "10 20 0" gives (10, 20). A node without a position gives (0, 0), just like one placed at the
// origin.
QPointF nodePosition(const QDomElement& node)
{
    const QStringList parts = valueAt(node, QStringLiteral("GUILayout/gpos")).split(QLatin1Char(' '));
    if (parts.size() < 2)
        return QPointF();
    return QPointF(parts.at(0).toDouble(), parts.at(1).toDouble());
}

// Keeps order and repeats: for noiseGraph the answer is Soft, Plain, Soft, Empty.
QStringList presetLabels(const QDomElement& graph)
{
    QStringList labels;
    for (const QDomElement& preset : children(graph.firstChildElement(QStringLiteral("mvxpresets")),
                                              QStringLiteral("mvxpreset")))
        labels.append(valueAt(preset, QStringLiteral("label")));
    return labels;
}

// ---- Runs ---------------------------------------------------------------------------

EditFolder::EditFolder() = default;

// An empty name answers the folder itself, which the rollback fixture uses to make it the current
// directory; an absolute path comes back unchanged.
QString EditFolder::path(const QString& relative) const
{
    return QDir(m_dir.path()).absoluteFilePath(relative);
}

bool EditFolder::write(const QString& relative, const QString& text) const
{
    return AppTest::writeText(path(relative), text);
}

// The folder is handed over along with the arguments, so the tests can name their files simply as
// "sw.mvx".
AppTest::ProgramRun EditFolder::run(const QStringList& arguments) const
{
    return AppTest::runKestrune(arguments, m_dir.path());
}

bool EditFolder::exists(const QString& relative) const
{
    return QFileInfo::exists(path(relative));
}

// A file that cannot be opened gives the same empty array as an empty file, so two missing files
// would compare equal. A comparison needs some other sign that the files were written, as the
// rollback tests have in the number of saved packages.
QByteArray EditFolder::bytes(const QString& relative) const
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// `text` may stand anywhere in a line, and case counts. The lines come back whole and in order, so
// a test can check how often and in what order they were printed.
QStringList errorLines(const AppTest::ProgramRun& run, const QString& text)
{
    QStringList lines;
    for (const QString& line : run.err.split(QLatin1Char('\n'))) {
        if (line.contains(text))
            lines.append(line);
    }
    return lines;
}

} // namespace EditTest
