#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "mvxdatacontrol/updaters/UpdaterDocument.h"
#include "mvxdatacontrol/updaters/UpdaterElement.h"

namespace Ptv::MVXDataControl {

/// Sets the value attribute "v" of the element (created when missing).
void setValueAttribute(UpdaterElement element, const QString& value);

/// Walks over package documents shared by the format updaters. Every step
/// takes the first child element of a name; a missing step gives a null
/// element or an empty list, never an error.
namespace FormatUpdaterDom {

using ElementList = QList<UpdaterElement>;

/// One rewrite rule of "v" values; the first matching rule of a list wins.
struct ValueReplacement
{
    enum MatchMode : qint32 {
        /// The whole value equals `from` (case-sensitive).
        Exact = 0,
        /// The value starts with `from` (case-sensitive); `to` replaces that
        /// leading part.
        Prefix = 1,
    };

    QString from;
    QString to;
    qint32 matchMode = Exact;

    /// True and the new value when this rule matches the value.
    bool apply(const QString& value, QString& result) const;
};

using ValueReplacements = QList<ValueReplacement>;

/// The document's "package" element.
UpdaterElement getPackageElement(const UpdaterDocument& document);
/// "package" / "content".
UpdaterElement getContentElement(const UpdaterDocument& document);
/// "package" / "dependencies".
UpdaterElement getDependenciesElement(const UpdaterDocument& document);
/// The direct "dependency" children of "package" / "dependencies", in
/// document order.
ElementList getDependencyElements(const UpdaterDocument& document);
/// The first "filename" child of each dependency (dependencies without one
/// are skipped).
ElementList getDependencyFileNames(const UpdaterDocument& document);
/// The "value" child of the "path" child of every "compInstance" below
/// "package" / "content", at any depth; instances without either are
/// skipped.
ElementList getCompInstancePaths(const UpdaterDocument& document);

/// Appends to `result` the parent's direct child elements of each name, in
/// the order of the names (grouped by name, document order inside a group),
/// then, when recursive, the same below each direct child element in turn.
void getChildElements(const UpdaterElement& parent, const QStringList& tagNames, bool recursive, ElementList& result);
ElementList getChildElements(const UpdaterElement& parent, const QStringList& tagNames, bool recursive);
ElementList getChildElements(const UpdaterElement& parent, const QString& tagName, bool recursive);

/// The element's "v" attribute, empty when it or the element is missing.
QString getValue(const UpdaterElement& element);
/// The "v" attribute of the parent's first child element of that name;
/// empty when either is missing.
QString getChildValue(const UpdaterElement& parent, const QString& tagName);
/// Appends a new element of that name holding the value in "v" and answers
/// it.
UpdaterElement appendValueElement(UpdaterElement parent, const QString& tagName, const QString& value);

/// Follows the path of first child elements with those names from the
/// element; the element itself for an empty path, null as soon as a step
/// is missing.
UpdaterElement getChildElement(const UpdaterElement& element, const QStringList& path);

/// One whole-value rename of attribute values.
struct AttributeValueRename
{
    QString newValue;
    QString oldValue;
};

using AttributeValueRenames = QList<AttributeValueRename>;

/// Replaces, in every attribute of the root and of every element below it,
/// whatever its name, a value equal to the old value of a pair by that
/// pair's new value (the first pair of the table wins; each attribute is
/// replaced at most once). True when at least one value was replaced.
bool replaceAttributeValues(const UpdaterElement& root, const AttributeValueRenames& table);

/// The number the text holds (0 when it holds none) plus the offset, as
/// text: in the 'g' format with six significant digits when that keeps the
/// sum at the precision of the text, otherwise with as many decimals as
/// the text had (the shortest exact form for other notations), so that a
/// shift never rounds a coordinate.
QString shiftedNumber(const QString& text, double offset);

/// Declares an output of an MDL graph: an "mdl_output" with "nodeuid" and
/// "identifier" in the graph's "outputs" (appended as the graph's last
/// child when it has none).
void appendGraphOutput(UpdaterElement graph, const QString& nodeUid, const QString& identifier);

/// True and the new value when a rule of the list matches the value.
bool applyReplacements(const ValueReplacements& rules, const QString& value, QString& result);
/// Rewrites the "v" value of every element that a rule matches; true when
/// at least one matched (even when its value stays the same).
bool replaceValues(const ElementList& elements, const ValueReplacements& rules);

} // namespace FormatUpdaterDom
} // namespace Ptv::MVXDataControl
