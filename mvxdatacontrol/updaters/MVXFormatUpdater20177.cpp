/*
 * Shortens member elements by lifting the "v" attribute of their "value" child onto the member
 * itself. update runs simplifyMemberValues on the package element; that walks the tree and asks
 * isSimplifiedMember which names qualify. The number of changed members decides both the report
 * message and the result.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater20177.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

MVXFormatUpdater20177::MVXFormatUpdater20177(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, true,
        {"Zel::Core::MVXFormatUpdater20177", nullptr,
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20177", "Simplify the XML representation of various values"),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater20177",
                           "Remove one level of XML hierarchy to store some values, such as connections "
                           "descriptions, parameter values, and many others")},
        0)
{
}

bool MVXFormatUpdater20177::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                   Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(
        device, report, progress, legacyFrame(UpdaterTools::DomUpdateVariant::C),
        [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& msg) {
            const int count = simplifyMemberValues(FormatUpdaterDom::getPackageElement(document));
            if (count != 0 && msg)
                msg->addChild(QStringLiteral("%1 member value have been modified").arg(count),
                              Ptv::Core::Msg::AutoChange);
            return count != 0;
        });
}

// The first two names are prefixes, so "constantValueInt32" qualifies; the listed names must match
// exactly, including case.
bool MVXFormatUpdater20177::isSimplifiedMember(const QString& name)
{
    static const QStringList names {QStringLiteral("type"),         QStringLiteral("comptype"),
                                    QStringLiteral("path"),         QStringLiteral("rootnode"),
                                    QStringLiteral("primaryInput"), QStringLiteral("format"),
                                    QStringLiteral("mipmaps"),      QStringLiteral("disabled")};
    return name.startsWith(QLatin1String("connRef")) || name.startsWith(QLatin1String("constantValue"))
        || names.contains(name);
}

// Only elements below the given one are examined, not the element itself. A "type" member whose
// "value" child has v="3" ends up with v="3" and no child. A second run finds no "value" child
// there and changes nothing.
int MVXFormatUpdater20177::simplifyMemberValues(UpdaterElement element)
{
    static const QString valueName = QStringLiteral("v");
    int count = 0;
    // Depth first over the elements to enter, children in order.
    QList<UpdaterElement> pending {element};
    while (!pending.isEmpty()) {
        const UpdaterElement current = pending.takeLast();
        QList<UpdaterElement> enter;
        for (UpdaterElement child = current.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const UpdaterElement value = child.firstChildElement(QStringLiteral("value"));
            // The name alone is not enough: a member without a "v" on its first "value" child is
            // entered like any other element. An empty "v" still counts as present.
            if (isSimplifiedMember(child.tagName()) && value.hasAttribute(valueName)) {
                // Read before clearContent, which takes the "value" child away.
                const QString text = value.attribute(valueName);
                // The member keeps its place and name, with the value as its
                // only content.
                child.clearContent();
                setValueAttribute(child, text);
                ++count;
            } else {
                enter.append(child);
            }
        }
        // takeLast works from the end of the list, so children are added in reverse: for a and b,
        // b is added first and a is taken first.
        for (auto it = enter.crbegin(); it != enter.crend(); ++it)
            pending.append(*it);
    }
    return count;
}

} // namespace Ptv::MVXDataControl
