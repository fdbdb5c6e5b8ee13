/*
 * Builds package content from a parsed assembly description, from metadata, or from both. Each
 * graph element gets its folders from its package URL, then a graph filled in a fixed order:
 * attributes, inputs, outputs, presets, primary input. The order matters because presets and the
 * primary input are resolved through the inputs already in the graph and through
 * m_inputIdentifiers, which is reset for each graph. Failures travel up as false and stop the
 * description at the first bad graph, while content already added stays in the package.
 */
#include "archive/MVXASMDocumentReader.h"

#include <boost/any.hpp>

#include <QCoreApplication>
#include <QDomElement>
#include <QHash>
#include <QUuid>

#include "archive/CompiledContentPlacement.h"
#include "archive/CompiledDescriptionValues.h"
#include "archive/CompiledGraphListener.h"
#include "archive/MVXASMDocument.h"
#include "core/Msg.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/TypedValues.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdata/content/Usage.h"
#include "mvxdata/desc/OutputComponents.h"
#include "mvxdata/desc/OutputUsage.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::Usage;
using DescriptionValues = CompiledDescriptionValues;

namespace {

/// "pkgurl" with the older "pkg://" prefix rewritten to "pkg:///"; empty
/// when missing.
bool readPackageUrl(const QDomElement& element, QString& url)
{
    if (!DescriptionValues::text(element, QStringLiteral("pkgurl"), url))
        return false;
    if (url.startsWith(QLatin1String("pkg://")) && !url.startsWith(QLatin1String("pkg:///")))
        url.replace(QLatin1String("pkg://"), QLatin1String("pkg:///"));
    return true;
}

/// The path segments of a package URL; none for text that is not one.
QStringList packageUrlSegments(const QString& url)
{
    // An empty list is a usable answer for both callers: the folder lookup receives no path, and
    // readGraph takes the identifier from the raw text instead.
    QStringList segments;
    UrlTools::ParsedUrl parsed;
    if (!UrlTools::parseUrl(url, parsed))
        return segments;
    for (const UrlTools::UrlSegment& segment : parsed)
        segments.append(segment.path);
    return segments;
}

// Empty text leaves the attribute as it was instead of storing an empty string, so an optional
// field missing from the description keeps the value the object was created with.
void setIfNotEmpty(Ptv::Data::Attribute<std::string>& attribute, const QString& text)
{
    if (!text.isEmpty())
        attribute.setValueNoHistory(text.toStdString());
}

/// Value-type flags of an output's compiled type code; 0 for a failure code.
unsigned int outputTypeFlags(unsigned int code, unsigned int format, const QString& typeGui)
{
    // Codes 4 and 5 need more than the code itself, so they are settled here before the shared
    // table is asked. Code 4 is a boolean only when the GUI type says so. Code 5 yields 2 only
    // when both bits of the mask 0xC are set: format 12 gives 2, format 8 or 0 gives 1. The shared
    // table has no entry for code 5 and would answer 0.
    switch (code) {
    case 4:
        return typeGui == QLatin1String("boolean") ? 4u : 16u;
    case 5:
        return (format & 0xCu) == 0xCu ? 2u : 1u;
    case 7:
        return 0;
    default:
        return MVXASMDocumentReader::getTypeFlags(code);
    }
}

} // namespace

MVXASMDocumentReader::MVXASMDocumentReader(DocumentPtr document, MetadataDict metadata,
                                           QSharedPointer<Ptv::Core::Msg> report)
    : m_document(std::move(document)), m_metadata(std::move(metadata)), m_report(std::move(report))
{
}

MVXASMDocumentReader::~MVXASMDocumentReader() = default;

// Needs a document or metadata and returns false with neither. When both are present, both are
// read and the result is true only if both succeed.
bool MVXASMDocumentReader::read(Package* package)
{
    // The placement state covers one read: it is emptied here and then shared by all graphs of the
    // description.
    m_placement.clear();
    bool result = true;
    if (m_document)
        result = readDescription(package, m_document);
    else if (!m_metadata)
        return false;
    // readMetadata stands on the left of the && so that it runs even after the description failed;
    // the other order would skip the metadata in that case.
    if (m_metadata)
        result = readMetadata(package, m_metadata) && result;
    return result;
}

// A missing description root or a missing "graphs" element is reported and fails. A "graphs"
// element without any "graph" succeeds and adds no graphs.
bool MVXASMDocumentReader::readDescription(Package* package, const DocumentPtr& document)
{
    if (!document || package == nullptr)
        return false;
    const QDomElement description =
        document->description.firstChildElement(QStringLiteral("mvxdescription"));
    if (description.isNull()) {
        reportError("ERROR_FAIL_TO_RETRIEVE_MVXASM_FILE_DESCRIPTION");
        return false;
    }
    const QDomElement graphs = DescriptionValues::child(description, QStringLiteral("graphs"));
    if (graphs.isNull()) {
        reportError("ERROR_NO_GRAPH_ARRAY_ELEMENT_FOUND");
        return false;
    }
    // Text that is no valid UUID gives a null QUuid, and its text form is stored all the same; a
    // bad "fileUid" does not fail the read.
    const QUuid fileUid(DescriptionValues::textOrEmpty(description, QStringLiteral("fileUid")));
    package->fileUID.setValueNoHistory(fileUid.toString(QUuid::WithBraces).toStdString());

    for (const QDomElement& graph : DescriptionValues::children(graphs, QStringLiteral("graph"))) {
        QString url;
        // The result can be ignored here because readGraph reads the URL again and fails when it
        // is missing, which leads to the error below.
        readPackageUrl(graph, url);
        Ptv::Data::BaseObject* destination = m_placement.findOrCreateFolders(*package, packageUrlSegments(url));
        if (!readGraph(*destination, graph, document)) {
            const QString text = QCoreApplication::translate("Ptv::MVXDataControl::MVXASMDocumentReader",
                                                             "Error: Fail to create a graph");
            reportError(text.toLatin1().constData());
            return false;
        }
    }
    return true;
}

// Adds one graph to the destination and fills it. The URL, the label and the "inputs", "outputs"
// and "mvxpresets" elements are required; the other attributes are optional. The graph joins the
// destination before most of it is read, so a false result can leave a partly filled graph there,
// and the caller must not take false to mean that nothing was added.
bool MVXASMDocumentReader::readGraph(Ptv::Data::BaseObject& destination, const QDomElement& element,
                                     const DocumentPtr& document)
{
    if (element.isNull())
        return false;
    QString url;
    if (!readPackageUrl(element, url))
        return false;
    const QStringList segments = packageUrlSegments(url);
    // For a URL that could not be split, the identifier is the text after the last slash: "x/y"
    // gives "y". Without a slash lastIndexOf returns -1, so mid starts at 0 and the whole text is
    // used.
    const QString identifier = segments.isEmpty() ? url.mid(url.lastIndexOf(QLatin1Char('/')) + 1) : segments.last();
    QString label;
    if (!DescriptionValues::text(element, QStringLiteral("label"), label))
        return false;
    bool hideInLibrary = false;
    DescriptionValues::boolean(element, QStringLiteral("hideInlibrary"), hideInLibrary);

    Graph* graph = Ptv::MVXData::Content::createGraph(identifier, QString());
    m_placement.add(destination, graph);
    if (!graph->isDefined())
        return false;
    setIfNotEmpty(graph->attributes.label, label);
    setIfNotEmpty(graph->graphType, DescriptionValues::textOrEmpty(element, QStringLiteral("graphtype")));
    setIfNotEmpty(graph->attributes.category, DescriptionValues::textOrEmpty(element, QStringLiteral("category")));
    setIfNotEmpty(graph->attributes.description, DescriptionValues::textOrEmpty(element, QStringLiteral("description")));
    setIfNotEmpty(graph->attributes.author, DescriptionValues::textOrEmpty(element, QStringLiteral("author")));
    setIfNotEmpty(graph->attributes.authorURL, DescriptionValues::textOrEmpty(element, QStringLiteral("authorurl")));
    setIfNotEmpty(graph->attributes.usertags, DescriptionValues::textOrEmpty(element, QStringLiteral("usertag")));
    setIfNotEmpty(graph->attributes.tags, DescriptionValues::textOrEmpty(element, QStringLiteral("keywords")));
    graph->attributes.hideInLibrary.setValueNoHistory(hideInLibrary);

    // The names belong to one graph. Entries left from the graph before could tie this graph's
    // presets or primary input to an identifier that is not its own.
    m_inputIdentifiers.clear();
    const QDomElement inputs = DescriptionValues::child(element, QStringLiteral("inputs"));
    if (inputs.isNull())
        return false;
    for (const QDomElement& input : DescriptionValues::children(inputs, QStringLiteral("input"))) {
        if (!readGraphInput(graph->paramInputs, input))
            return false;
    }
    const QDomElement outputs = DescriptionValues::child(element, QStringLiteral("outputs"));
    if (outputs.isNull())
        return false;
    for (const QDomElement& output : DescriptionValues::children(outputs, QStringLiteral("output"))) {
        if (!readGraphOutput(*graph, output))
            return false;
    }
    // Must follow the inputs, since the presets look up their inputs in graph->paramInputs by uid.
    if (!readPresets(*graph, element))
        return false;

    // The primary input is named by its description identifier: the first
    // input read under that name, whatever identifier it was given.
    const QString primary = DescriptionValues::textOrEmpty(element, QStringLiteral("primaryinput"));
    // The graph stores the input's uid, so the name takes two steps. If the description calls an
    // input "size" and it was given "size_1", the map turns "size" into "size_1" and the loop
    // finds the uid of the input with that identifier. An empty or unknown name leaves
    // primaryInput unset and is no failure.
    const auto named = m_inputIdentifiers.constFind(primary);
    if (!primary.isEmpty() && named != m_inputIdentifiers.constEnd()) {
        const std::string identifierText = named.value().toStdString();
        for (const Ptv::MVXData::Content::ParamInput* input : graph->paramInputs.items()) {
            if (input->identifier.value() == identifierText) {
                graph->primaryInput.setValueNoHistory(input->uid.value());
                break;
            }
        }
    }

    // Reached only when every part was read, so a graph that failed halfway is not given the
    // document here.
    CompiledGraphListener::getOrCreate(graph)->setDocument(document);
    return true;
}

// Identifier and uid are required, and a type code that maps to no flags fails the output and with
// it the whole graph. Type and format are optional: their results are ignored and the starting
// values 5 and 0 stand in, which together select flag 1.
bool MVXASMDocumentReader::readGraphOutput(Graph& graph, const QDomElement& element)
{
    unsigned int code = 5;
    DescriptionValues::unsignedNumber(element, QStringLiteral("type"), code);
    QString identifier;
    unsigned int uid = 0;
    if (!DescriptionValues::text(element, QStringLiteral("identifier"), identifier)
        || !DescriptionValues::unsignedNumber(element, QStringLiteral("uid"), uid))
        return false;
    unsigned int format = 0;
    DescriptionValues::unsignedNumber(element, QStringLiteral("format"), format);
    const QDomElement gui = DescriptionValues::child(element, QStringLiteral("outputgui"));
    const QList<QDomElement> channels =
        DescriptionValues::children(DescriptionValues::child(gui, QStringLiteral("channels")), QStringLiteral("channel"));

    const unsigned int flags = outputTypeFlags(code, format, DescriptionValues::textOrEmpty(gui, QStringLiteral("typegui")));
    if (flags == 0)
        return false;
    GraphOutput* output = createGraphOutputIn(graph, identifier, uid, flags);
    // The root output refers to output->uid and not to the local uid, because a uid of 0 is
    // replaced by a drawn one when the output is created.
    if (!graph.root.disabled.value()) {
        graph.root.rootOutputs.pushBackNoHistory(
            Ptv::MVXData::Content::createRootOutput(output->uid.value(), 0, 0, std::string(), true));
    }
    setIfNotEmpty(output->attributes.label, DescriptionValues::textOrEmpty(gui, QStringLiteral("label")));
    setIfNotEmpty(output->attributes.description, DescriptionValues::textOrEmpty(gui, QStringLiteral("description")));
    setIfNotEmpty(output->group, DescriptionValues::textOrEmpty(gui, QStringLiteral("group")));
    setIfNotEmpty(output->visibleIf, DescriptionValues::textOrEmpty(gui, QStringLiteral("visibleif")));
    // The described channels replace the usages the new output came with; appending would mix the
    // two sets. Without any channel those first usages stay.
    if (!channels.isEmpty()) {
        while (output->usages.size() > 0)
            output->usages.eraseNoHistory(output->usages.begin());
        for (Usage* usage : readUsages(channels))
            output->usages.pushBackNoHistory(usage);
    }
    return true;
}

// Returns one newly allocated usage per channel, in channel order. The pointers have no owner
// until the caller puts them into an output, so each one returned has to be handed over.
std::vector<Usage*> MVXASMDocumentReader::readUsages(const QList<QDomElement>& channels)
{
    std::vector<Usage*> usages;
    for (const QDomElement& channel : channels) {
        auto* usage = new Usage();
        QString components = DescriptionValues::textOrEmpty(channel, QStringLiteral("components"));
        QString name = DescriptionValues::textOrEmpty(channel, QStringLiteral("names"));
        // A channel that names no components gets the first known component set, and one without a
        // name gets the first known usage name below. Both rely on those lists not being empty.
        usage->components.setValueNoHistory(
            components.isEmpty() ? Ptv::MVXData::Desc::OutputComponents::access()->getComponentSets().front()
                                 : components.toStdString());
        usage->name.setValueNoHistory(name.isEmpty()
                                          ? Ptv::MVXData::Desc::OutputUsage::access()->getUsageNames().front()
                                          : name.toStdString());
        setIfNotEmpty(usage->colorSpace, DescriptionValues::textOrEmpty(channel, QStringLiteral("colorspace")));
        usages.push_back(usage);
    }
    return usages;
}

// Fails only when "mvxpresets" is missing; an element without presets is fine. Each preset input
// finds its identifier in up to three steps: by uid among the graph's inputs, then by its
// description name in m_inputIdentifiers, and last as written. If uid 7 belongs to "size_1", a
// preset input with uid 7 and the name "size" is stored as "size_1".
bool MVXASMDocumentReader::readPresets(Graph& graph, const QDomElement& element)
{
    const QDomElement presets = DescriptionValues::child(element, QStringLiteral("mvxpresets"));
    if (presets.isNull())
        return false;
    // The graph's inputs by uid, gathered once for every preset input (the
    // first input of a uid answers).
    QHash<unsigned int, QString> identifierOfUid;
    for (const Ptv::MVXData::Content::ParamInput* graphInput : graph.paramInputs.items()) {
        if (!identifierOfUid.contains(graphInput->uid.value()))
            identifierOfUid.insert(graphInput->uid.value(), QString::fromStdString(graphInput->identifier.value()));
    }
    for (const QDomElement& presetElement : DescriptionValues::children(presets, QStringLiteral("mvxpreset"))) {
        auto* preset = new Ptv::MVXData::Content::Preset();
        graph.presets.pushBackNoHistory(preset);
        setIfNotEmpty(preset->label, DescriptionValues::textOrEmpty(presetElement, QStringLiteral("label")));
        setIfNotEmpty(preset->userTags, DescriptionValues::textOrEmpty(presetElement, QStringLiteral("usertags")));
        // A preset input lacking its uid, identifier, value or type is skipped on its own; the
        // preset and its other inputs are kept.
        for (const QDomElement& input : DescriptionValues::children(presetElement, QStringLiteral("presetinput"))) {
            unsigned int uid = 0;
            unsigned int code = 0;
            QString identifier;
            QString value;
            if (!DescriptionValues::unsignedNumber(input, QStringLiteral("uid"), uid)
                || !DescriptionValues::text(input, QStringLiteral("identifier"), identifier)
                || !DescriptionValues::text(input, QStringLiteral("value"), value)
                || !DescriptionValues::unsignedNumber(input, QStringLiteral("type"), code))
                continue;
            // Codes 2 and 3 map to 1024 and 2048, the two types whose value may carry spot colour
            // information. It is joined to the value with a bar before parsing, so "0,0,1" with
            // the information "A" is parsed as "0,0,1|A".
            const unsigned int flags = getTypeFlags(code);
            const QString spot = DescriptionValues::textOrEmpty(input, QStringLiteral("spotcolorinfo"));
            if (!spot.isEmpty() && (flags == 1024 || flags == 2048))
                value += QLatin1Char('|') + spot;
            // A preset names its input by the identifier the input was given.
            identifier = identifierOfUid.value(uid, m_inputIdentifiers.value(identifier, identifier));
            // An unknown type or a value that does not parse does not drop the entry: it is stored
            // with an empty value beside its uid, identifier and flags.
            boost::any parsed;
            if (flags == 0 || !Ptv::MVXData::Desc::Type::parseValue(value, static_cast<int>(flags), ',', parsed))
                parsed = boost::any();
            preset->presetInputs.pushBackNoHistory(
                DataController::makePresetInput(uid, identifier.toStdString(), parsed, flags));
        }
    }
    return true;
}

// Each known code maps to a single bit, and every other code, including 5 and 7, to 0. Callers
// depend on 0 meaning no type: an output is refused, while a preset input keeps an empty value. A
// new code therefore has to be added here before presets can carry its values.
unsigned int MVXASMDocumentReader::getTypeFlags(unsigned int code)
{
    switch (code) {
    case 0:
        return 256;
    case 1:
        return 512;
    case 2:
        return 1024;
    case 3:
        return 2048;
    case 4:
        return 16;
    case 6:
        return 0x4000;
    case 8:
        return 32;
    case 9:
        return 64;
    case 10:
        return 128;
    default:
        return 0;
    }
}

// Does nothing without a report, so callers need not check for one. The id serves as the
// translation key, and the argument is filled in only when it is not empty; a text with a
// placeholder needs an argument to lose its "%1".
void MVXASMDocumentReader::reportError(const char* id, const QString& argument)
{
    if (!m_report)
        return;
    QString text = QCoreApplication::translate("Zel::Core::MVXASMDocumentReader", id);
    if (!argument.isEmpty())
        text = text.arg(argument);
    m_report->addChild(text, Ptv::Core::Msg::Error);
}

// A uid of 0 asks for a drawn one, and the predicate answers true for a candidate that an output
// of this graph already uses. Any other uid is taken as given, without a look for duplicates. The
// caller should read uid and identifier back from the returned output, as both can differ from
// what was passed.
GraphOutput* createGraphOutputIn(Graph& graph, const QString& identifier, unsigned int uid, unsigned int flags)
{
    if (uid == 0) {
        uid = Ptv::MVXData::UidGenerator::draw([&graph](std::uint32_t candidate) {
            for (const GraphOutput* output : graph.graphOutputs.items()) {
                if (output->uid.value() == candidate)
                    return true;
            }
            return false;
        });
    }
    // Worked out before the output joins the list, so that the new output cannot clash with its
    // own name.
    const QString unique = getUniqueOutputIdentifier(
        identifier, QStringLiteral("output"),
        Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(&graph.graphOutputs));
    GraphOutput* output = Ptv::MVXData::Content::createGraphOutput(unique, uid, flags, std::string(), true);
    graph.graphOutputs.pushBackNoHistory(output);
    return output;
}

// The group is already in the destination when it is returned. Its final identifier should be read
// from the group and not assumed to equal the argument.
Ptv::MVXData::Content::Group* createGroupIn(Ptv::Data::BaseObject& destination, const QString& identifier)
{
    auto* group = Ptv::MVXData::Content::createGroup(identifier, QString());
    addWithUniqueIdentifier(destination, group);
    return group;
}

} // namespace Ptv::MVXDataControl
