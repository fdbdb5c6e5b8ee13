/*
 * Replaces MDL array constants by an array constructor whose inputs are fed through connections.
 * For each fitting constant the usable items are copied as operands, existing connections are
 * renamed from item names to positional inputs, and items without a connection get a constant node
 * of their own. The constant is removed last, because its items are read from it until then. One
 * set of uids serves the whole run, so that the nodes added for one array are known when the next
 * is migrated.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201904.h"

#include <QSet>

#include "core/Log.h"
#include "core/Msg.h"
#include "mvxdatacontrol/updaters/DocumentUids.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/FormatUpdaterTables.h"

namespace Ptv::MVXDataControl {

namespace {

// The QT_TRANSLATE_NOOP calls in the constructor repeat this text as a literal; the two have to
// stay equal for translations to be found.
const char* const context201904 = "Ptv::MVXDataControl::MVXFormatUpdater201904";

// Notes a problem in the log only. The callers carry on with the next item or connection, so one
// bad entry does not stop the migration.
void logArrayMigration(const QString& text)
{
    Ptv::Core::Log::error(FormatUpdaterTables::arrayConstantLogCategory(), text);
}

/// One array item kept for the constructor.
struct ArrayItem
{
    // The name by which connections refer to the item. The copied operand is renamed, so the match
    // with the connections rests on this field.
    QString name;
    QString type;
    QString value;
};

/// The name of the constructor's input for the item at that index.
QString arrayElementInput(qsizetype index)
{
    // Index 0 gives "element", without a number, and index 2 gives "element:2".
    return index == 0 ? QStringLiteral("element") : QStringLiteral("element:%1").arg(index);
}

// Writes name, type and value in that order; shared by the constant nodes and the annotations.
UpdaterElement appendArrayOperand(UpdaterElement operands, const QString& name, const QString& type,
                                  const QString& value)
{
    UpdaterElement operand = operands.appendElement(QStringLiteral("mdloperandvalue"));
    FormatUpdaterDom::appendValueElement(operand, QStringLiteral("name"), name);
    FormatUpdaterDom::appendValueElement(operand, QStringLiteral("type"), type);
    FormatUpdaterDom::appendValueElement(operand, QStringLiteral("value"), value);
    return operand;
}

} // namespace

MVXFormatUpdater201904::MVXFormatUpdater201904(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context201904, "Zel::Core::MVXFormatUpdater201904",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201904",
                                          "Replace MDL array constants using connections with array constructor."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201904",
                                          "Replace MDL array constants using connections with array constructor.")},
                       0)
{
}

bool MVXFormatUpdater201904::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context201904, false);
    settings.summary = translate(context201904, "array constant successfully migrated to array constructor");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return migrateArrayConstants(document);
                                      });
}

// Picks the constants that can be migrated and leaves the others unchanged. The result is true
// once one constant was replaced, even if some of its items were left out.
bool MVXFormatUpdater201904::migrateArrayConstants(UpdaterDocument& document)
{
    // Built once, before any node is added; createConstantNode() then enters each uid it hands
    // out.
    DocumentUids uids(document);
    ArrayMigrationContext context {document, uids};
    bool migrated = false;
    for (const UpdaterElement& constant :
         document.elementsByTagName(QStringLiteral("mdl_node_implementation_constant"))) {
        // Two levels up: the parent of the constant is the implementation element, and the parent
        // of that is the node.
        const UpdaterElement node = constant.parentElement().parentElement();
        if (node.isNull())
            continue;
        // Constants that hold a plain value have no mdloperandarray and are skipped below. The
        // same goes for the constant nodes added by this migration.
        const UpdaterElement array = FormatUpdaterDom::getChildElement(
            constant, {QStringLiteral("mdl_operands"), QStringLiteral("mdloperandarray")});
        const UpdaterElement connections = node.firstChildElement(QStringLiteral("connections"));
        const UpdaterElement nodeList = node.parentElement();
        if (array.isNull() || connections.isNull() || nodeList.isNull())
            continue;
        migrateArrayConstant(nodeList, node, connections, constant, array, context);
        migrated = true;
    }
    return migrated;
}

// Adds one annotation whose operands are all strings with an empty value; the names have to follow
// the parameters in the path.
void MVXFormatUpdater201904::appendAnnotation(UpdaterElement annotations, const QString& path,
                                              const QStringList& operandNames)
{
    UpdaterElement annotation = annotations.appendElement(QStringLiteral("mdl_annotation"));
    FormatUpdaterDom::appendValueElement(annotation, QStringLiteral("mdl_path"), path);
    UpdaterElement operands = annotation.appendElement(QStringLiteral("mdl_operands"));
    for (const QString& name : operandNames)
        appendArrayOperand(operands, name, QStringLiteral("mdl::string"), QString());
}

// Builds a docked constant node for one array item and hands its uid back through the last
// parameter, so that the caller can connect to it. The node is returned unattached; the caller
// appends it to the node list.
UpdaterElement MVXFormatUpdater201904::createConstantNode(ArrayMigrationContext& context, const QString& type,
                                                          const QString& value, const QString& position,
                                                          quint32& uid)
{
    uid = context.uids.generateUid();
    // Entered at once, so that the next generated uid is checked against this one too.
    context.uids.add(uid);
    UpdaterElement node = context.document.createElement(QStringLiteral("mdl_node"));
    FormatUpdaterDom::appendValueElement(node, QStringLiteral("uid"), QString::number(uid));
    UpdaterElement constant = node.appendElement(QStringLiteral("mdl_node_implementation"))
                                  .appendElement(QStringLiteral("mdl_node_implementation_constant"));
    const QString prefix = QStringLiteral("mdl::");
    // The operand is named after its type without the prefix: "mdl::float" becomes "float", while
    // a type without the prefix is used whole.
    const QString operandName = type.startsWith(prefix) ? type.mid(prefix.size()) : type;
    appendArrayOperand(constant.appendElement(QStringLiteral("mdl_operands")), operandName, type, value);
    UpdaterElement annotations = constant.appendElement(QStringLiteral("mdl_annotations"));
    appendAnnotation(annotations, QStringLiteral("mdl::anno::description(string)"), {QStringLiteral("description")});
    appendAnnotation(annotations, QStringLiteral("mdl::anno::display_name(string)"), {QStringLiteral("name")});
    appendAnnotation(annotations, QStringLiteral("mdl::anno::in_group(string,string,string)"),
                     {QStringLiteral("group"), QStringLiteral("subgroup"), QStringLiteral("subsubgroup")});
    appendAnnotation(annotations, QStringLiteral("mdl::anno::usage(string)"), {QStringLiteral("hint")});
    UpdaterElement layout = node.appendElement(QStringLiteral("GUILayout"));
    FormatUpdaterDom::appendValueElement(layout, QStringLiteral("gpos"), position);
    FormatUpdaterDom::appendValueElement(layout, QStringLiteral("docked"), QStringLiteral("1"));
    FormatUpdaterDom::appendValueElement(layout, QStringLiteral("dockDistance"), QStringLiteral("192 -81.6128082"));
    return node;
}

// Swaps one array constant for a constructor. With items x, y and z and a connection on y, that
// connection is renamed to "element:1", while x and z get constant nodes connected to "element"
// and "element:2".
void MVXFormatUpdater201904::migrateArrayConstant(UpdaterElement nodeList, UpdaterElement node,
                                                  UpdaterElement connections, UpdaterElement constant,
                                                  UpdaterElement array, ArrayMigrationContext& context)
{
    UpdaterDocument& document = context.document;
    UpdaterElement instance = document.createElement(QStringLiteral("mdl_node_implementation_mdl_instance"));
    FormatUpdaterDom::appendValueElement(instance, QStringLiteral("mdl_path"), QStringLiteral("mdl::T[](...)"));
    UpdaterElement operands = instance.appendElement(QStringLiteral("mdl_operands"));

    const UpdaterElement gpos = FormatUpdaterDom::getChildElement(node, {QStringLiteral("GUILayout"),
                                                                         QStringLiteral("gpos")});
    // The new constant nodes take over the position of the array node, or the origin if it has
    // none stored.
    const QString position = gpos.hasAttribute(QStringLiteral("v")) ? FormatUpdaterDom::getValue(gpos)
                                                                     : QStringLiteral("0 0 0");

    // Items, in order; those left out close up the indices.
    QList<ArrayItem> items;
    const UpdaterElement itemList = array.firstChildElement(QStringLiteral("items"));
    for (UpdaterElement item = itemList.firstChildElement(QStringLiteral("mdloperandvalue")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("mdloperandvalue"))) {
        const UpdaterElement name = item.firstChildElement(QStringLiteral("name"));
        const UpdaterElement type = item.firstChildElement(QStringLiteral("type"));
        const UpdaterElement value = item.firstChildElement(QStringLiteral("value"));
        if (name.isNull() || type.isNull() || value.isNull()) {
            const char* missing = name.isNull() ? "name" : type.isNull() ? "type" : "value";
            logArrayMigration(
                QStringLiteral("element '%1' not found while iterating array mdloperandvalue").arg(QLatin1String(missing)));
            continue;
        }
        const ArrayItem kept {FormatUpdaterDom::getValue(name), FormatUpdaterDom::getValue(type),
                              FormatUpdaterDom::getValue(value)};
        // An item needs all three texts: the name to match connections, the type and the value to
        // build a constant node.
        if (kept.name.isEmpty() || kept.type.isEmpty() || kept.value.isEmpty()) {
            const char* empty = kept.name.isEmpty() ? "name" : kept.type.isEmpty() ? "type" : "value";
            logArrayMigration(
                QStringLiteral("empty attribute '%1' found while iterating mdloperandvalue").arg(QLatin1String(empty)));
            continue;
        }
        // The place in this list is the index of the constructor input. If the second of three
        // items is left out, the third one moves to index 1 and becomes "element:1".
        items.append(kept);

        // A clone is changed instead of the item itself, so the array stays intact while it is
        // being walked.
        UpdaterElement copy = operands.appendChild(item.cloneNode());
        if (copy.isNull()) {
            logArrayMigration(QStringLiteral("error while tyring to copy mdloperandvalue"));
            continue;
        }
        setValueAttribute(copy.firstChildElement(QStringLiteral("name")), QStringLiteral("dummy"));
        const UpdaterElement accept = FormatUpdaterDom::getChildElement(
            copy, {QStringLiteral("mdl_operand_meta_data"), QStringLiteral("accept_connection")});
        // Every input of the constructor is fed by a connection in the end, so the operand has to
        // accept one. A copy without this flag is logged but kept.
        if (accept.isNull())
            logArrayMigration(QStringLiteral("operand metadata 'accept_connection' not found while iterating operands"));
        else
            setValueAttribute(accept, QStringLiteral("1"));
    }

    // Connections move to the constructor's positional inputs. One that
    // names no kept item would point past the inputs: it is dropped.
    QSet<QString> connected;
    // Collected first and removed after the loop, because a connection taken out of the tree could
    // no longer lead to its next sibling.
    QList<UpdaterElement> dangling;
    for (UpdaterElement connection = connections.firstChildElement(QStringLiteral("connection")); !connection.isNull();
         connection = connection.nextSiblingElement(QStringLiteral("connection"))) {
        UpdaterElement identifier = connection.firstChildElement(QStringLiteral("identifier"));
        if (identifier.isNull()) {
            logArrayMigration(QStringLiteral("element 'identifier' not found while iterating connections"));
            continue;
        }
        const QString name = FormatUpdaterDom::getValue(identifier);
        if (name.isEmpty()) {
            logArrayMigration(QStringLiteral("empty attribute 'v' on connection identifier found while iterating connections"));
            continue;
        }
        // Remembers the old item name, before the identifier is overwritten; the last loop uses it
        // to tell which items still need a constant node.
        connected.insert(name);
        qsizetype index = 0;
        while (index < items.size() && items.at(index).name != name)
            ++index;
        if (index == items.size()) {
            logArrayMigration(
                QStringLiteral("connection to unknown array item '%1' removed while migrating array constant").arg(name));
            dangling.append(connection);
            continue;
        }
        // From here on the connection refers to a position and no longer to an item name.
        setValueAttribute(identifier, arrayElementInput(index));
    }
    for (const UpdaterElement& connection : std::as_const(dangling))
        connections.removeChild(connection);

    // The other items become constant nodes of their own.
    for (qsizetype index = 0; index < items.size(); ++index) {
        // An item with a connection gets its value through it, so its stored constant is not
        // turned into a node.
        if (connected.contains(items.at(index).name))
            continue;
        quint32 uid = 0;
        // Sets the uid as well, which the connection below needs for its connRef.
        nodeList.appendChild(createConstantNode(context, items.at(index).type, items.at(index).value, position, uid));
        UpdaterElement connection = connections.appendElement(QStringLiteral("connection"));
        FormatUpdaterDom::appendValueElement(connection, QStringLiteral("identifier"), arrayElementInput(index));
        FormatUpdaterDom::appendValueElement(connection, QStringLiteral("connRef"), QString::number(uid));
    }

    UpdaterElement implementation = constant.parentElement();
    // The constant marks the place for the new instance, so the insertion has to come before the
    // removal.
    implementation.insertBefore(instance, constant);
    implementation.removeChild(constant);
}


} // namespace Ptv::MVXDataControl
