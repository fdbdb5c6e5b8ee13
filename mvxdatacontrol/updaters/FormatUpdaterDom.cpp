/*
 * Finds elements in a parsed package document and rewrites their text values in place. The getters
 * step from the document down through named children and count on each lookup accepting a null
 * element, so a broken path ends as a null element or an empty list. Such a list can go to
 * replaceValues, which reads each value, tries the rules in order and writes the first match back
 * through setValueAttribute. replaceAttributeValues instead hands a lookup callback to the
 * document, which visits the attributes itself.
 */
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

namespace Ptv::MVXDataControl {

namespace {

// Reads and writes both take the attribute name from here, so the two cannot drift apart.
const QString& valueName()
{
    static const QString name = QStringLiteral("v");
    return name;
}

} // namespace

// The element is a handle taken by value: writing through the copy changes the document, which is
// why callers can pass const handles.
void setValueAttribute(UpdaterElement element, const QString& value)
{
    element.setAttribute(valueName(), value);
}

namespace FormatUpdaterDom {

// Leaves `result` untouched when the rule does not match, so it may be used only after true.
bool ValueReplacement::apply(const QString& value, QString& result) const
{
    switch (matchMode) {
    case Exact:
        if (value == from) {
            result = to;
            return true;
        }
        return false;
    case Prefix:
        if (value.startsWith(from, Qt::CaseSensitive)) {
            // Only the leading part goes: with `from` "ab" and `to` "x", "abcab" becomes "xcab".
            result = to + value.mid(from.size());
            return true;
        }
        return false;
    // `matchMode` is a plain qint32, so a number outside the enum can arrive here; such a rule
    // matches nothing.
    default:
        return false;
    }
}

UpdaterElement getPackageElement(const UpdaterDocument& document)
{
    return document.firstChildElement(QStringLiteral("package"));
}

UpdaterElement getContentElement(const UpdaterDocument& document)
{
    return getPackageElement(document).firstChildElement(QStringLiteral("content"));
}

UpdaterElement getDependenciesElement(const UpdaterDocument& document)
{
    return getPackageElement(document).firstChildElement(QStringLiteral("dependencies"));
}

ElementList getDependencyElements(const UpdaterDocument& document)
{
    return getChildElements(getDependenciesElement(document), QStringLiteral("dependency"), false);
}

ElementList getDependencyFileNames(const UpdaterDocument& document)
{
    ElementList result;
    for (const UpdaterElement& dependency : getDependencyElements(document)) {
        const UpdaterElement fileName = dependency.firstChildElement(QStringLiteral("filename"));
        if (!fileName.isNull())
            result.append(fileName);
    }
    return result;
}

// The order is that of the recursive walk: instances directly under "content" come first, even
// before one nested in an earlier sibling.
ElementList getCompInstancePaths(const UpdaterDocument& document)
{
    ElementList result;
    const ElementList instances = getChildElements(getContentElement(document), QStringLiteral("compInstance"), true);
    for (const UpdaterElement& instance : instances) {
        const UpdaterElement value
            = instance.firstChildElement(QStringLiteral("path")).firstChildElement(QStringLiteral("value"));
        if (!value.isNull())
            result.append(value);
    }
    return result;
}

// Example for the name "a": a parent holding X (with a2 inside) and then a1 (with a3 inside) gives
// a1, a2, a3. The direct matches come first, then X and a1 are searched in turn. A name listed
// twice gives its elements twice.
void getChildElements(const UpdaterElement& parent, const QStringList& tagNames, bool recursive, ElementList& result)
{
    if (parent.isNull())
        return;
    for (const QString& name : tagNames) {
        for (UpdaterElement child = parent.firstChildElement(name); !child.isNull();
             child = child.nextSiblingElement(name))
            result.append(child);
    }
    if (!recursive)
        return;
    // Depth first without recursion on the call stack, so that deeply nested
    // documents cannot exhaust it: each element is searched in document
    // order, its subtree before its next sibling.
    QList<UpdaterElement> pending;
    // Pushed from last to first, because takeLast pops from the end and has to deliver the first
    // child first.
    for (UpdaterElement child = parent.lastChildElement(); !child.isNull(); child = child.previousSiblingElement())
        pending.append(child);
    while (!pending.isEmpty()) {
        // The popped element itself is not tested here: it was already matched while its parent
        // was handled, and testing it again would list it twice.
        const UpdaterElement element = pending.takeLast();
        for (const QString& name : tagNames) {
            for (UpdaterElement child = element.firstChildElement(name); !child.isNull();
                 child = child.nextSiblingElement(name))
                result.append(child);
        }
        for (UpdaterElement child = element.lastChildElement(); !child.isNull(); child = child.previousSiblingElement())
            pending.append(child);
    }
}

ElementList getChildElements(const UpdaterElement& parent, const QStringList& tagNames, bool recursive)
{
    ElementList result;
    getChildElements(parent, tagNames, recursive, result);
    return result;
}

ElementList getChildElements(const UpdaterElement& parent, const QString& tagName, bool recursive)
{
    return getChildElements(parent, QStringList {tagName}, recursive);
}

QString getValue(const UpdaterElement& element)
{
    if (element.isNull())
        return {};
    return element.attribute(valueName());
}

QString getChildValue(const UpdaterElement& parent, const QString& tagName)
{
    return getValue(parent.firstChildElement(tagName));
}

UpdaterElement appendValueElement(UpdaterElement parent, const QString& tagName, const QString& value)
{
    UpdaterElement element = parent.appendElement(tagName);
    setValueAttribute(element, value);
    return element;
}

// Order matters when rules overlap: with Prefix "a" to "x" ahead of Exact "ab" to "y", the value
// "ab" becomes "xb" and the second rule is not reached.
bool applyReplacements(const ValueReplacements& rules, const QString& value, QString& result)
{
    for (const ValueReplacement& rule : rules) {
        if (rule.apply(value, result))
            return true;
    }
    return false;
}

bool replaceValues(const ElementList& elements, const ValueReplacements& rules)
{
    bool changed = false;
    for (const UpdaterElement& element : elements) {
        QString replaced;
        // A missing "v" reads as an empty value, so an Exact rule with an empty `from` matches it
        // and the write creates the attribute.
        if (applyReplacements(rules, getValue(element), replaced)) {
            setValueAttribute(element, replaced);
            changed = true;
        }
    }
    return changed;
}

UpdaterElement getChildElement(const UpdaterElement& element, const QStringList& path)
{
    UpdaterElement current = element;
    for (const QString& name : path) {
        if (current.isNull())
            break;
        current = current.firstChildElement(name);
    }
    return current;
}

bool replaceAttributeValues(const UpdaterElement& root, const AttributeValueRenames& table)
{
    if (root.isNull() || table.isEmpty())
        return false;
    // The first pair of each old value decides, as a walk through the table
    // would.
    QHash<QString, QString> renames;
    renames.reserve(table.size());
    for (const AttributeValueRename& rename : table) {
        if (!renames.contains(rename.oldValue))
            renames.insert(rename.oldValue, rename.newValue);
    }
    // Each value is looked up once and the replacement is not looked up again, so pairs a to b and
    // b to c turn "a" into "b", not "c", and two values can be swapped.
    return root.document()->rewriteAttributeValues(root, [&renames](const QString& value, QString& replacement) {
        const auto found = renames.constFind(value);
        if (found == renames.cend())
            return false;
        replacement = found.value();
        return true;
    }) > 0;
}

QString shiftedNumber(const QString& text, double offset)
{
    bool ok = false;
    double value = text.toDouble(&ok);
    if (!ok)
        value = 0.0;
    const double sum = value + offset;
    const QString short6 = QString::number(sum, 'g', 6);
    if (!ok)
        return short6;
    static const QRegularExpression plainDecimal(QStringLiteral("^[+-]?[0-9]*(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = plainDecimal.match(text.trimmed());
    const QString exact = match.hasMatch() ? QString::number(sum, 'f', int(match.capturedLength(1)))
                                           : QString::number(sum, 'g', QLocale::FloatingPointShortest);
    // "1.50" plus 1 gives "2.5" and "2.50", equal as numbers, so the short form is used.
    // "1234567.25" plus 0.5 gives "1.23457e+06" and "1234567.75", which differ, so the second is
    // used.
    return short6.toDouble() == exact.toDouble() ? short6 : exact;
}

// Existing outputs are not compared, so a second call with the same arguments adds a second
// "mdl_output".
void appendGraphOutput(UpdaterElement graph, const QString& nodeUid, const QString& identifier)
{
    UpdaterElement outputs = graph.firstChildElement(QStringLiteral("outputs"));
    if (outputs.isNull())
        outputs = graph.appendElement(QStringLiteral("outputs"));
    UpdaterElement output = outputs.appendElement(QStringLiteral("mdl_output"));
    appendValueElement(output, QStringLiteral("nodeuid"), nodeUid);
    appendValueElement(output, QStringLiteral("identifier"), identifier);
}

} // namespace FormatUpdaterDom
} // namespace Ptv::MVXDataControl
