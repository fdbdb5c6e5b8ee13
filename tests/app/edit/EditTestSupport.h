// Packages written for the tests of the edit family, runs of the built
// program in a temporary folder, and reading of the packages it writes.
#pragma once

#include "../AppTestSupport.h"

#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace EditTest {

// ---- Package text --------------------------------------------------------------

// A package holding the items (graphs, folders, function graphs) in the
// current format; `dependencies` is the text inside <dependencies>.
QString packageXml(const QString& identifier, const QString& items, const QString& dependencies = QString());

// One compositing graph; every part is the XML text inside its element.
struct Graph
{
    QString identifier;
    unsigned uid = 0;
    QString attributes;
    QString inputs;
    unsigned primaryInput = 0;
    QString outputs;
    QString nodes;
    QString baseParameters;
    QString rootOutputs;
    QString presets;
    QString options;
};
QString graphXml(const Graph& graph);

// A graph input: an image input (connectable) when `connectable`, else a
// value input with `value` as the XML of its default value; `extra` goes
// inside the element after its type (usages, group, visibleIf).
QString inputXml(const QString& identifier, unsigned uid, unsigned type, bool connectable,
                 const QString& value = QString(), const QString& attributes = QString(),
                 const QString& extra = QString());
QString outputXml(const QString& identifier, unsigned uid, unsigned channels = 0,
                  const QString& attributes = QString(), const QString& extra = QString());
QString usageXml(const QString& name, const QString& components, const QString& colorSpace = QString());
// Compositing nodes: an input node, a filter node, an output node; each
// connection is (input identifier, source node uid, source output uid).
struct Link
{
    QString input;
    unsigned node = 0;
    unsigned output = 0;
};
QString inputNodeXml(unsigned uid, unsigned outputUid, unsigned entry, const QPointF& position);
QString filterNodeXml(unsigned uid, unsigned outputUid, const QString& filter, const QList<Link>& links,
                      const QPointF& position, const QString& parameters = QString());
QString outputNodeXml(unsigned uid, unsigned output, const QList<Link>& links, const QPointF& position);
QString presetXml(const QString& label, const QString& inputs);
QString presetInputXml(const QString& identifier, unsigned uid, unsigned type, const QString& value);

// The graph "noise" of most tests: image inputs img (colour) and mask
// (greyscale); value inputs roughness (FLOAT1), count (INTEGER1), tint
// (FLOAT3), name (STRING), flag (BOOLEAN); outputs a, b (fed by a levels
// node reading img) and c (fed by mask); attributes of every kind; root
// outputs of a and b; presets Soft, Plain, Soft, Empty.
Graph noiseGraph();
QString noisePackageXml();

// A presets file (".mvxprs") of presets of "pkg:///noise".
QString presetsFileXml(const QString& presets);

// ---- Reading what the program wrote -----------------------------------------

// The package file read into a document (null document when unreadable).
QDomDocument readDocument(const QString& path);
// The first <graph> element whose identifier is `identifier`.
QDomElement graphElement(const QDomDocument& document, const QString& identifier);
// Every graph identifier of the package in document order (folders entered).
QStringList graphIdentifiers(const QDomDocument& document);
// The "v" attribute of the element reached by the path of child element
// names below `parent`; a null string when a step is missing.
QString valueAt(const QDomElement& parent, const QString& path);
// The child elements of `parent` named `name`.
QList<QDomElement> children(const QDomElement& parent, const QString& name);
// The element reached by the path, or a null element.
QDomElement elementAt(const QDomElement& parent, const QString& path);
// The graph input or output with the identifier below the graph.
QDomElement graphInput(const QDomElement& graph, const QString& identifier);
QDomElement graphOutput(const QDomElement& graph, const QString& identifier);
// The nodes of the graph whose implementation is `kind` ("compInputBridge",
// "compOutputBridge", "compInstance", "compFilter").
QList<QDomElement> nodesOfKind(const QDomElement& graph, const QString& kind);
// A node's position ("gpos"), (0, 0) when it has none.
QPointF nodePosition(const QDomElement& node);
// The labels of the graph's presets, in order.
QStringList presetLabels(const QDomElement& graph);

// ---- Runs ---------------------------------------------------------------------------

// A temporary folder holding the test's files, and runs of the program in
// it.
class EditFolder
{
public:
    EditFolder();
    QString path(const QString& relative) const;
    bool write(const QString& relative, const QString& text) const;
    AppTest::ProgramRun run(const QStringList& arguments) const;
    bool exists(const QString& relative) const;
    QByteArray bytes(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// Every line of standard error that holds the text.
QStringList errorLines(const AppTest::ProgramRun& run, const QString& text);

} // namespace EditTest
