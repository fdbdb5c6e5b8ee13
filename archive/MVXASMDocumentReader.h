#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "archive/CompiledContentPlacement.h"
#include "archive/MVXARDocument.h"
#include "data/ContainerList.h"

class QDomElement;

namespace boost {
class any;
}

namespace Ptv::Core {
class Msg;
}

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXData::Content {
class Graph;
class GraphOutput;
class Group;
class Option;
class Package;
class ParamInput;
class Usage;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class MVXASMDocument;

/// Turns the XML description of a compiled assembly into package content:
/// one graph per described graph, in the folders its package URL names,
/// with its attributes, inputs (types, defaults, widgets, usages), outputs
/// with their export entries and usages, presets and primary input, and a
/// compiled graph listener holding the assembly. The same reader turns the
/// metadata dictionary of a compiled archive document into package
/// metadata: entries found in the archive become resources embedded in a
/// "Resources" folder, named by URL; the others text values.
///
/// Used once per read: the importer builds it on the stack over either an
/// assembly or a metadata dictionary and calls `read`. Content is attached
/// without undo records. A false result leaves what was built; the importer
/// then drops the whole package. Description-level failures are reported
/// (type 4) into the report, when there is one.
class MVXASMDocumentReader : public QObject
{
public:
    using DocumentPtr = std::shared_ptr<MVXASMDocument>;
    using MetadataDict = MVXARDocument::MetadataDict;
    using InputList = Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamInput>;
    using OptionList = Ptv::Data::ContainerList<Ptv::MVXData::Content::Option>;

    MVXASMDocumentReader(DocumentPtr document, MetadataDict metadata, QSharedPointer<Ptv::Core::Msg> report);
    ~MVXASMDocumentReader() override;

    /// Reads the assembly's description, then the metadata, into the
    /// package; false when either fails or neither is set.
    bool read(Ptv::MVXData::Content::Package* package);
    bool readDescription(Ptv::MVXData::Content::Package* package, const DocumentPtr& document);
    bool readMetadata(Ptv::MVXData::Content::Package* package, const MetadataDict& metadata);
    /// One "graph" element into the destination (the package or a folder).
    bool readGraph(Ptv::Data::BaseObject& destination, const QDomElement& graph, const DocumentPtr& document);
    /// One "input" element appended to the graph's inputs.
    bool readGraphInput(InputList& inputs, const QDomElement& input);
    /// One "output" element: an output and its export entry.
    bool readGraphOutput(Ptv::MVXData::Content::Graph& graph, const QDomElement& output);
    /// New usages (owned by the caller) made from "channel" elements.
    std::vector<Ptv::MVXData::Content::Usage*> readUsages(const QList<QDomElement>& channels);
    /// The "mvxpresets" of the "graph" element.
    bool readPresets(Ptv::MVXData::Content::Graph& graph, const QDomElement& element);

    bool readSliderWidget(OptionList& options, const QDomElement& slider, const QString& defaultText);
    bool readAngleWidget(OptionList& options, const QDomElement& angle, const QString& defaultText);
    bool readButtonWidget(OptionList& options, const QDomElement& button, const QString& defaultText);
    bool readComboBoxWidget(OptionList& options, const QDomElement& comboBox, const QString& defaultText);

    /// Value-type flags of a compiled type code as preset inputs read it;
    /// 0 for none.
    static unsigned int getTypeFlags(unsigned int code);
    /// Adds the translated message (with the argument applied) to the
    /// report as an error.
    void reportError(const char* id, const QString& argument = QString());

private:
    DocumentPtr m_document;
    MetadataDict m_metadata;
    QSharedPointer<Ptv::Core::Msg> m_report;
    /// Identifier of the first input read for each description identifier
    /// of the graph being read (inputs may be renamed to stay unique).
    QHash<QString, QString> m_inputIdentifiers;
    /// The identifiers of the package and folders the graphs and resources
    /// read go into.
    ContentPlacement m_placement;
};

/// A new output of the graph with a unique valid identifier and the uid
/// (a fresh one for 0), appended to its outputs.
Ptv::MVXData::Content::GraphOutput* createGraphOutputIn(Ptv::MVXData::Content::Graph& graph,
                                                        const QString& identifier, unsigned int uid,
                                                        unsigned int flags);
/// A new folder in the destination (package or folder).
Ptv::MVXData::Content::Group* createGroupIn(Ptv::Data::BaseObject& destination, const QString& identifier);
/// A new input with a unique valid identifier and the uid (a fresh one for
/// 0), appended to the list.
Ptv::MVXData::Content::ParamInput* createParamInputIn(MVXASMDocumentReader::InputList& inputs, unsigned int flags,
                                                      const QString& identifier, bool connectable, unsigned int uid);
/// Stores the value as the input's default, in the constant class its type
/// flags call for; false for other flags or a value of another type.
bool setInputDefaultValue(Ptv::MVXData::Content::ParamInput& input, const boost::any& value);

} // namespace Ptv::MVXDataControl
