/*
 * Moves calls of one MDL layering function to its successor, whose weight is a colour instead of a
 * float. Function instances are found by their old path, and a single uid registry is passed along
 * for the nodes that have to be created. For one instance the path is changed first, then the
 * constant weight is checked and widened to a grey, and finally a link on the weight, if there is
 * one, is led through a new conversion node. A problem with the constant ends the work on that
 * instance before its link is looked at.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201805MDL14FresnelLayer.h"

#include <locale>
#include <sstream>

#include "core/Log.h"
#include "core/Msg.h"
#include "module/TextConversion.h"
#include "mvxdatacontrol/updaters/DocumentUids.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/FormatUpdaterTables.h"

namespace Ptv::MVXDataControl {

namespace {

// The same text is repeated as a literal in the QT_TRANSLATE_NOOP calls below, because Qt's
// extraction of translatable texts reads literals. Both have to stay equal for a translation to be
// found.
const char* const context201805 = "Ptv::MVXDataControl::MVXFormatUpdater201805MDL14FresnelLayer";
// Compared as a whole, signature included, so a function of the same name with other parameters is
// not touched. It also opens the log messages.
const QString oldFresnelPath = QStringLiteral("mdl::df::fresnel_layer(color,float,bsdf,bsdf,float3)");

void logFresnelError(const QString& text)
{
    Ptv::Core::Log::error(FormatUpdaterTables::mdlLogCategory(), text);
}

/// The first child element whose "name" child has that value.
UpdaterElement childNamed201805(const UpdaterElement& parent, const QString& tag, const QString& value)
{
    // The tag chooses which child is compared, so the same search finds operands by "name" and
    // connections by "identifier". Without a match the result is a null element, which both
    // callers test for.
    for (UpdaterElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (FormatUpdaterDom::getChildValue(child, tag) == value)
            return child;
    }
    return {};
}

/// The number at the start of the text by the C library's rules in the
/// classic locale (leading blanks skipped, the longest valid prefix); false
/// when there is none, or when it is too large for a float or so small that
/// it rounds to zero.
bool parseFresnelWeight(const QString& text, float& value)
{
    bool ok = false;
    value = Ptv::Module::toFloat(text.toStdString(), &ok);
    return ok;
}

} // namespace

MVXFormatUpdater201805MDL14FresnelLayer::MVXFormatUpdater201805MDL14FresnelLayer(
    const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context201805, "Zel::Core::MVXFormatUpdater201805MDL14FresnelLayer",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201805MDL14FresnelLayer",
                                          "Migrate `df::fresnel_layer` from MDL 1.3 to MDL 1.4 equivalent."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201805MDL14FresnelLayer",
                                          "Migrate `mdl::df::fresnel_layer(color,float,bsdf,bsdf,float3)` (MDL 1.3) -> "
                                          "`mdl::df::color_fresnel_layer(color,color,bsdf,bsdf,float3)` (MDL 1.4).")},
                       0)
{
}

bool MVXFormatUpdater201805MDL14FresnelLayer::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                     Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context201805, true);
    settings.summary = translate(context201805, "fresnel_layer$1.3 successfully migrated");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return migrateFresnelLayers(document);
                                      });
}

bool MVXFormatUpdater201805MDL14FresnelLayer::migrateFresnelLayers(UpdaterDocument& document)
{
    // Built once, before the first change, and shared by all nodes of the run, so that uids given
    // to new nodes are known when the next one is needed.
    DocumentUids uids(document);
    bool found = false;
    // The nodes this creates call another function: a snapshot of the list
    // sees every node to migrate.
    for (const UpdaterElement& implementation :
         document.elementsByTagName(QStringLiteral("mdl_node_implementation_mdl_instance"))) {
        if (FormatUpdaterDom::getChildValue(implementation, QStringLiteral("mdl_path")) != oldFresnelPath)
            continue;
        migrateFresnelLayerNode(document, implementation, uids);
        // Also set when the weight was refused and logged, since the node's path has been changed
        // by then.
        found = true;
    }
    return found;
}

void MVXFormatUpdater201805MDL14FresnelLayer::migrateFresnelLayerNode(UpdaterDocument& document,
                                                                      const UpdaterElement& implementation,
                                                                      DocumentUids& uids)
{
    using FormatUpdaterDom::appendValueElement;
    using FormatUpdaterDom::getChildValue;
    // Done before the checks below, so a node whose weight is refused still calls the new
    // function, with its weight operand as it was.
    setValueAttribute(implementation.firstChildElement(QStringLiteral("mdl_path")),
                      QStringLiteral("mdl::df::color_fresnel_layer(color,color,bsdf,bsdf,float3)"));

    const UpdaterElement weight = childNamed201805(implementation.firstChildElement(QStringLiteral("mdl_operands")),
                                                   QStringLiteral("name"), QStringLiteral("weight"));
    if (weight.isNull()) {
        logFresnelError(oldFresnelPath + QStringLiteral(" function does not have a operand named 'weight'"));
        return;
    }
    const UpdaterElement type = weight.firstChildElement(QStringLiteral("type"));
    const UpdaterElement value = weight.firstChildElement(QStringLiteral("value"));
    const QString typeName = FormatUpdaterDom::getValue(type);
    // A call gets its own message; like the other types that are not a float it ends the work on
    // this node.
    if (typeName == QLatin1String("mdl::call")) {
        logFresnelError(oldFresnelPath
                        + QStringLiteral(" function has an unexcpected function call attached to operand 'weight'"));
        return;
    }
    if (typeName != QLatin1String("mdl::float")) {
        logFresnelError(
            oldFresnelPath
            + QStringLiteral(" function has an unexcpected attachment to operand 'weight': %1").arg(typeName));
        return;
    }
    float number = 0.0f;
    const QString text = FormatUpdaterDom::getValue(value);
    if (!parseFresnelWeight(text, number)) {
        // Reported like the other problems of a node, instead of failing
        // the whole package.
        logFresnelError(
            oldFresnelPath
            + QStringLiteral(" function has a value of operand 'weight' that is not a float: '%1'").arg(text));
        return;
    }
    // Type and value are changed together and only after all checks have passed, so no return
    // above leaves a colour type with a single number behind.
    setValueAttribute(type, QStringLiteral("mdl::color"));
    // Up to six significant digits with a point as the decimal sign, whatever the locale: "0.250"
    // becomes "0.25;0.25;0.25".
    const QString grey = QString::number(double(number), 'g', 6);
    setValueAttribute(value, grey + QLatin1Char(';') + grey + QLatin1Char(';') + grey);

    // The instance sits inside "mdl_node_implementation", which sits inside the node; the
    // converter built below has the same nesting.
    const UpdaterElement node = implementation.parentElement().parentElement();
    const UpdaterElement connection = childNamed201805(node.firstChildElement(QStringLiteral("connections")),
                                                       QStringLiteral("identifier"), QStringLiteral("weight"));
    // With no link on the weight, the grey constant is the whole migration.
    if (connection.isNull())
        return;

    // The reference holds the uid of the node that feeds the weight. The old uid is kept in
    // "source" before it is overwritten: with source 12 and new uid 40, the link 12 -> layer
    // becomes 12 -> 40 -> layer.
    const UpdaterElement reference = connection.firstChildElement(QStringLiteral("connRef"));
    const QString source = FormatUpdaterDom::getValue(reference);
    const quint32 uid = uids.generateUid();
    // Registered at once, so that the next new node in this run does not get the same uid.
    uids.add(uid);
    setValueAttribute(reference, QString::number(uid));

    UpdaterElement converter = document.createElement(QStringLiteral("mdl_node"));
    // Placed as a sibling in front of the layer node, in the same parent.
    node.parentElement().insertBefore(converter, node);

    // Both stay 0 when the layout has no readable position.
    float x = 0.0f;
    float y = 0.0f;
    {
        std::istringstream position(
            getChildValue(node.firstChildElement(QStringLiteral("GUILayout")), QStringLiteral("gpos")).toStdString());
        // A stream starts with the global locale, which could expect a decimal comma; the classic
        // one reads the point.
        position.imbue(std::locale::classic());
        // The reads go to temporaries because a failed extraction may still write to its target.
        // "100" alone gives x = 100 and y = 0.
        float readX = 0.0f;
        float readY = 0.0f;
        if (position >> readX) {
            x = readX;
            if (position >> readY)
                y = readY;
        }
    }

    appendValueElement(converter, QStringLiteral("uid"), QString::number(uid));
    UpdaterElement link
        = converter.appendElement(QStringLiteral("connections")).appendElement(QStringLiteral("connection"));
    // The converter's input takes over the old source. The identifier has to equal the operand
    // name "value" set below, just as the layer's link and operand are both called "weight".
    appendValueElement(link, QStringLiteral("identifier"), QStringLiteral("value"));
    appendValueElement(link, QStringLiteral("connRef"), source);
    UpdaterElement instance = converter.appendElement(QStringLiteral("mdl_node_implementation"))
                                  .appendElement(QStringLiteral("mdl_node_implementation_mdl_instance"));
    appendValueElement(instance, QStringLiteral("mdl_path"), QStringLiteral("mdl::color(float)"));
    UpdaterElement operand
        = instance.appendElement(QStringLiteral("mdl_operands")).appendElement(QStringLiteral("mdloperandvalue"));
    appendValueElement(operand, QStringLiteral("name"), QStringLiteral("value"));
    appendValueElement(operand, QStringLiteral("type"), QStringLiteral("mdl::float"));
    appendValueElement(operand, QStringLiteral("value"), QStringLiteral("0"));
    appendValueElement(operand.appendElement(QStringLiteral("mdl_operand_meta_data")),
                       QStringLiteral("accept_connection"), QStringLiteral("1"));
    std::ostringstream position;
    position.imbue(std::locale::classic());
    // The converter gets the layer's y and an x that is 60 smaller, so that the two do not lie on
    // top of each other: "100 40 0" gives "40 40 0".
    position << (x - 60.0f) << ' ' << y << ' ' << 0;
    appendValueElement(converter.appendElement(QStringLiteral("GUILayout")), QStringLiteral("gpos"),
                       QString::fromStdString(position.str()));
}

} // namespace Ptv::MVXDataControl
