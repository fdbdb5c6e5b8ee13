#include "mvxdatacontrol/updaters/MVXFormatUpdater202105.h"

#include <QSet>

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/FormatUpdaterTables.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202105 = "Ptv::MVXDataControl::MVXFormatUpdater202105";

/// One operand a structure node type gained: name, type, value, and
/// whether it accepts a connection.
struct StructureOperand
{
    const char* name;
    const char* type;
    const char* value;
    bool acceptsConnection;
};

/// The operands inserted after the operand at a position (counted on the
/// operands the node had before).
struct StructureOperandRow
{
    const char* nodeType;
    int position;
    QList<StructureOperand> operands;
};

const QList<StructureOperandRow>& structureOperandRows()
{
    static const QList<StructureOperandRow> rows = {
        {"Transform", 4, {{"axisSystemParams.uniformScale", "float", "float(1)", false}}},
        {"Transform", 3, {{"axisSystemParams.uniformScaleFlag", "bool", "bool(false)", false}}},
        {"CurveExtrude",
         11,
         {{"startBevel", "bool", "bool(false)", false},
          {"startBevelMirror", "bool", "bool(false)", false},
          {"startBevelMode", "enum{structure::Structure::NodeCurveExtrude_Enum_startBevelMode}",
           "enum{structure::Structure::NodeCurveExtrude_Enum_startBevelMode}(0)", false},
          {"startWidth", "float", "float(0.5)", false},
          {"startSteepness", "float", "float(0.5)", false},
          {"startRepeat", "int", "int(1)", false},
          {"startSpace", "float", "float(0.300000012)", false}}},
        {"CurveExtrude",
         2,
         {{"twistBegin", "float", "float(0)", false},
          {"twistEnd", "float", "float(0)", false},
          {"taperBegin", "float", "float(1)", false},
          {"taperEnd", "float", "float(1)", false},
          {"segments", "int", "int(1)", false}}},
        {"CurveExtrude", 1, {{"extrusionPath", "custom{scenetree}", "custom{scenetree}()", true}}},
        {"GeometrySampler",
         2,
         {{"quality", "enum{structure::Structure::NodeGeometrySampler_Enum_quality}",
           "enum{structure::Structure::NodeGeometrySampler_Enum_quality}(1)", false}}},
    };
    return rows;
}

UpdaterElement createStructureOperand(UpdaterDocument& document, const StructureOperand& operand)
{
    UpdaterElement element = document.createElement(QStringLiteral("mdloperandvalue"));
    FormatUpdaterDom::appendValueElement(element, QStringLiteral("name"), QLatin1String(operand.name));
    FormatUpdaterDom::appendValueElement(element, QStringLiteral("type"), QLatin1String(operand.type));
    FormatUpdaterDom::appendValueElement(element, QStringLiteral("value"), QLatin1String(operand.value));
    UpdaterElement meta = element.appendElement(QStringLiteral("mdl_operand_meta_data"));
    if (operand.acceptsConnection)
        FormatUpdaterDom::appendValueElement(meta, QStringLiteral("accept_connection"), QStringLiteral("1"));
    FormatUpdaterDom::appendValueElement(meta, QStringLiteral("is_default_value"), QStringLiteral("1"));
    return element;
}

/// Adds the bridgings of the identifiers to the implementation's
/// "outputBridgings" (created when missing); an identifier already bridged
/// there is not bridged twice.
void appendOutputBridgings(UpdaterElement implementation, const QStringList& identifiers)
{
    UpdaterElement bridgings = implementation.firstChildElement(QStringLiteral("outputBridgings"));
    QSet<QString> present;
    if (bridgings.isNull()) {
        bridgings = implementation.appendElement(QStringLiteral("outputBridgings"));
    } else {
        for (UpdaterElement bridging = bridgings.firstChildElement(QStringLiteral("outputBridging"));
             !bridging.isNull(); bridging = bridging.nextSiblingElement(QStringLiteral("outputBridging")))
            present.insert(FormatUpdaterDom::getChildValue(bridging, QStringLiteral("identifier")));
    }
    for (const QString& identifier : identifiers) {
        if (present.contains(identifier))
            continue;
        UpdaterElement bridging = bridgings.appendElement(QStringLiteral("outputBridging"));
        FormatUpdaterDom::appendValueElement(bridging, QStringLiteral("uid"),
                                             QString::number(MVXFormatUpdater202105::outputBridgingUid(identifier)));
        FormatUpdaterDom::appendValueElement(bridging, QStringLiteral("identifier"), identifier);
    }
}

/// Inserts the operands after the reference, in order; an operand whose
/// name the node has already is not inserted twice. Nothing without a
/// reference.
void insertOperandTemplate(UpdaterDocument& document, UpdaterElement reference, const QList<StructureOperand>& operands,
                           const QSet<QString>& present)
{
    if (reference.isNull())
        return;
    UpdaterElement parent = reference.parentElement();
    for (const StructureOperand& operand : operands) {
        if (present.contains(QLatin1String(operand.name)))
            continue;
        const UpdaterElement inserted
            = parent.insertBefore(createStructureOperand(document, operand), reference.nextSiblingElement());
        if (inserted.isNull())
            return;
        reference = inserted;
    }
}

void insertStructureOperands(UpdaterDocument& document, UpdaterElement implementation, const QString& nodeType)
{
    const UpdaterElement operands = implementation.firstChildElement(QStringLiteral("mdl_operands"));
    const QList<UpdaterElement> before = operands.childElements();
    QSet<QString> names;
    for (const UpdaterElement& operand : before)
        names.insert(FormatUpdaterDom::getChildValue(operand, QStringLiteral("name")));
    for (const StructureOperandRow& row : structureOperandRows()) {
        if (nodeType == QLatin1String(row.nodeType) && row.position < before.size())
            insertOperandTemplate(document, before.at(row.position), row.operands, names);
    }
}

void updateStructureNodes(UpdaterDocument& document, const UpdaterElement& graph)
{
    const QString prefix = FormatUpdaterTables::structureNodePrefix();
    const QMap<QString, QStringList>& outputs = FormatUpdaterTables::structureNodeOutputs();
    const UpdaterElement nodes = graph.firstChildElement(QStringLiteral("nodes"));
    for (const UpdaterElement& node : nodes.elementsByTagName(QStringLiteral("mdl_node"))) {
        const UpdaterElement implementation = FormatUpdaterDom::getChildElement(
            node, {QStringLiteral("mdl_node_implementation"), QStringLiteral("mdl_node_implementation_mdl_instance")});
        if (implementation.isNull())
            continue;
        const QString path = FormatUpdaterDom::getChildValue(implementation, QStringLiteral("mdl_path"));
        if (path.startsWith(prefix)) {
            const QString type = path.mid(prefix.size());
            const auto found = outputs.constFind(type);
            if (found == outputs.cend())
                continue;
            appendOutputBridgings(implementation, found.value());
            insertStructureOperands(document, implementation, type);
        } else if (path == QLatin1String("structure::VessiumFablon::Scene")) {
            appendOutputBridgings(implementation, {QStringLiteral("output")});
        }
    }
}

bool renameElements(UpdaterDocument& document, const QString& from, const QString& to)
{
    const QList<UpdaterElement> elements = document.elementsByTagName(from);
    for (UpdaterElement element : elements)
        element.setTagName(to);
    return !elements.isEmpty();
}

/// Records the feature "structure" in the package's first "featureVersions"
/// (created when missing), unless it is already there.
void recordStructureFeature(UpdaterDocument& document)
{
    UpdaterElement package = document.firstChildElement(QStringLiteral("package"));
    if (package.isNull())
        return;
    UpdaterElement features = package.firstChildElement(QStringLiteral("featureVersions"));
    if (features.isNull())
        features = package.appendElement(QStringLiteral("featureVersions"));
    for (UpdaterElement option = features.firstChildElement(QStringLiteral("option")); !option.isNull();
         option = option.nextSiblingElement(QStringLiteral("option"))) {
        if (FormatUpdaterDom::getChildValue(option, QStringLiteral("name")) == QLatin1String("structure"))
            return;
    }
    UpdaterElement option = features.appendElement(QStringLiteral("option"));
    FormatUpdaterDom::appendValueElement(option, QStringLiteral("name"), QStringLiteral("structure"));
    FormatUpdaterDom::appendValueElement(option, QStringLiteral("value"), QStringLiteral("0"));
}

} // namespace

MVXFormatUpdater202105::MVXFormatUpdater202105(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202105, nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202105",
                                          "Add `outputBridgings` on Model graph nodes, and make naming consistent in "
                                          "MDL"),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202105",
                                          "Change `output_bridging` to `outputBridging` and `output_bridgings` to "
                                          "`outputBridgings` in `mdl_node_implementation_mvx_instance`.\nAdd "
                                          "`outputBridgings` on `mdl_node_implementation_mdl_instance`")},
                       0)
{
}

bool MVXFormatUpdater202105::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202105, false);
    settings.summary = translate(context202105, "The Vessium model graph has been updated successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return updateStructureGraphs(document);
                                      });
}

bool MVXFormatUpdater202105::updateStructureGraphs(UpdaterDocument& document)
{
    // Bridging elements get their new names first, so that the bridgings
    // added below join a list a node already has instead of doubling it.
    bool renamed = renameElements(document, QStringLiteral("output_bridging"), QStringLiteral("outputBridging"));
    if (renameElements(document, QStringLiteral("output_bridgings"), QStringLiteral("outputBridgings")))
        renamed = true;

    bool modelGraph = false;
    for (const UpdaterElement& graph : document.elementsByTagName(QStringLiteral("mdl_graph"))) {
        if (FormatUpdaterDom::getChildElement(graph, {QStringLiteral("mdl_graph_implementation"),
                                                      QStringLiteral("structure_graph_implementation")})
                .isNull())
            continue;
        updateStructureNodes(document, graph);
        modelGraph = true;
    }
    if (modelGraph)
        recordStructureFeature(document);
    return modelGraph || renamed;
}

quint32 MVXFormatUpdater202105::outputBridgingUid(const QString& identifier)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : identifier.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 1099511628211ULL;
    }
    return quint32(hash ^ (hash >> 32));
}

} // namespace Ptv::MVXDataControl
