/*
 * Brings the ids of baking properties in the option trees to their newer names. The search starts
 * at the two kinds of converter folders and looks up the baker's name beside them, because some
 * old ids have a different successor for each baker. An id is first looked up in a general table
 * and then tried against the special cases, which also rewrite UDIM numbers as tile texts and
 * remove one kind of property altogether. The changes are counted, and the update reports a change
 * when the count is not zero.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201901.h"

#include "core/Msg.h"
#include "core/UVTileCoordinate.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/FormatUpdaterTables.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context201901 = "Ptv::MVXDataControl::MVXFormatUpdater201901";

/// Whether `ancestor` encloses `element` (the element itself excluded).
bool encloses201901(const UpdaterElement& ancestor, const UpdaterElement& element)
{
    for (UpdaterElement current = element.parentElement(); !current.isNull(); current = current.parentElement()) {
        if (current == ancestor)
            return true;
    }
    return false;
}

/// The baker's display name: the value of the first "identifier" leaf below
/// the element, up to " [".
QString bakerName201901(const UpdaterElement& holder)
{
    // The first "identifier" leaf decides, even if others follow. "Curvature [x]" gives
    // "Curvature", and a text without " [" is taken whole. With no such leaf the result is empty,
    // which matches no baker in the rename table.
    for (const UpdaterElement& leaf : holder.elementsByTagName(QStringLiteral("treestr"))) {
        if (FormatUpdaterDom::getChildValue(leaf, QStringLiteral("name")) != QLatin1String("identifier"))
            continue;
        const QString identifier = FormatUpdaterDom::getChildValue(leaf, QStringLiteral("value"));
        const qsizetype bracket = identifier.indexOf(QStringLiteral(" ["));
        return bracket < 0 ? identifier : identifier.left(bracket);
    }
    return {};
}

} // namespace

MVXFormatUpdater201901::MVXFormatUpdater201901(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, true,
        {context201901, "Zel::Core::MVXFormatUpdater201807",
         QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201901", "Baking property names update."),
         QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201901",
                           "Changes old baking property names into a more coherent naming convention.")},
        0)
{
}

bool MVXFormatUpdater201901::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                    Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context201901, true);
    settings.summary = exportOptionsChanged(context201901);
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return renameBakingProperties(document) != 0;
                                      });
}

int MVXFormatUpdater201901::renameBakingProperties(UpdaterDocument& document)
{
    static const QString nameTag = QStringLiteral("name");
    static const QString valueTag = QStringLiteral("value");
    const QMap<QString, QString>& renames = FormatUpdaterTables::bakingPropertyRenames();
    int count = 0;
    // Snapshots, skipping what a removal took away: every property of a
    // converter tree is seen once, and every "UVMax" property is removed.
    for (const UpdaterElement& converter : document.elementsByTagName(QStringLiteral("treelist"))) {
        // A converter folder inside a property group that was removed earlier is still in the
        // snapshot, but no longer in the document.
        if (!converter.isAttached())
            continue;
        const QString converterName = FormatUpdaterDom::getChildValue(converter, nameTag);
        if (converterName != QLatin1String("imagemeshconverter")
            && converterName != QLatin1String("vectorialmeshconverter"))
            continue;
        // Searched from the converter's parent, because the identifier may lie beside the
        // converter folder rather than in it.
        const QString baker = bakerName201901(converter.parentElement());
        for (const UpdaterElement& leaf : converter.elementsByTagName(QStringLiteral("treestr"))) {
            // The attachment test comes first for the same reason as above: removing a group takes
            // along leaves that are still in this list.
            if (!leaf.isAttached() || FormatUpdaterDom::getChildValue(leaf, nameTag) != QLatin1String("id"))
                continue;
            const UpdaterElement value = leaf.firstChildElement(valueTag);
            const QString id = FormatUpdaterDom::getValue(value);
            // The general table has priority; the special cases are reached just for ids it does
            // not contain. An id known to neither stays as it is.
            const auto renamed = renames.constFind(id);
            if (renamed != renames.cend()) {
                setValueAttribute(value, renamed.value());
                ++count;
            } else if (id == QLatin1String("InvertGreen") || id == QLatin1String("NormalMap")
                       || id == QLatin1String("MaximizeRange")) {
                const QString newId = bakerDependentId(id, baker);
                // An empty answer means that the pair of id and baker is not listed; the old id is
                // then kept and not counted.
                if (!newId.isEmpty()) {
                    setValueAttribute(value, newId);
                    ++count;
                }
            } else if (id == QLatin1String("AbstractMapBaker.UDIMNumber")) {
                setValueAttribute(value, QStringLiteral("Common.UVTile"));
                ++count;
                // A property keeps its id and its value in separate leaves of the same tree. The
                // new id expects a tile text, so the number in the leaf named "value" has to be
                // converted along with it; a property with one such leaf counts as two changes.
                for (const UpdaterElement& sibling :
                     leaf.parentElement().elementsByTagName(QStringLiteral("treestr"))) {
                    if (FormatUpdaterDom::getChildValue(sibling, nameTag) != valueTag)
                        continue;
                    // The leaf is named "value", and its content is in turn held by a child
                    // element "value".
                    const UpdaterElement tile = sibling.firstChildElement(valueTag);
                    setValueAttribute(tile, uvTileText(FormatUpdaterDom::getValue(tile)));
                    ++count;
                }
            } else if (id == QLatin1String("AbstractMapBaker.UVMax")) {
                // The property's group, two levels above its id, goes; only
                // when it lies inside the converter tree, so that no other
                // layout loses the tree itself.
                const UpdaterElement group = leaf.parentElement().parentElement();
                if (!group.isNull() && encloses201901(converter, group)) {
                    group.parentElement().removeChild(group);
                    ++count;
                }
            }
        }
    }
    return count;
}

// The same id leads to different names: "NormalMap" becomes "Additional.NormalMap" for
// "Curvature", but "Detail.Texture.TextureFileName" for "Transferred Texture from Mesh". The first
// row that fits both id and baker answers; no fit gives an empty text.
QString MVXFormatUpdater201901::bakerDependentId(const QString& id, const QString& bakerName)
{
    struct Rename
    {
        QString id;
        QStringList bakers;
        QString newId;
    };
    // Baker names are compared whole and with case, so "Curvature" and "Curvature Map from Mesh"
    // are different bakers. A pair of id and baker should stand in one row only, as a later row
    // would not be reached.
    static const QList<Rename> table = {
        {"InvertGreen",
         {"Ambient Occlusion", "Ambient Occlusion Map from Mesh", "Curvature", "World Space Normals",
          "World Space Direction"},
         "Additional.InvertGreen"},
        {"InvertGreen", {"Transferred Texture from Mesh"}, "Detail.Texture.IsNormalMap"},
        {"InvertGreen", {"Bent Normals Map from Mesh", "Normal Map from Mesh"}, "Detail.NormalCommon.InvertGreen"},
        {"NormalMap",
         {"Ambient Occlusion", "Ambient Occlusion Map from Mesh", "Bent Normals Map from Mesh", "Curvature",
          "Normal Map from Mesh", "World Space Direction", "World Space Normals"},
         "Additional.NormalMap"},
        {"NormalMap", {"Transferred Texture from Mesh"}, "Detail.Texture.TextureFileName"},
        {"MaximizeRange", {"Curvature Map from Mesh"}, "Detail.Curvature.MaximizeRange"},
        {"MaximizeRange", {"Height Map from Mesh", "Thickness Map from Mesh"}, "Detail.Distance.MaximizeRange"},
    };
    for (const Rename& rename : table) {
        if (id == rename.id && rename.bakers.contains(bakerName))
            return rename.newId;
    }
    return {};
}

// UDIM numbers count ten tiles per row from 1001: for "1025" the offset is 24, which gives column
// 4 and row 2.
QString MVXFormatUpdater201901::uvTileText(const QString& udim)
{
    bool ok = false;
    // Fails for an empty text, a negative number or one above 65535.
    const uint number = udim.toUShort(&ok, 10);
    // Remains in place when the text is no number or lies below 1001. The lower bound also matters
    // for the subtraction, which is unsigned and would wrap around.
    Ptv::Core::UVTileCoordinate tile(-1, -1);
    if (ok && number >= 1001)
        tile = Ptv::Core::UVTileCoordinate(int(number - 1001) % 10, int(number - 1001) / 10);
    return QString::fromStdString(Ptv::Core::UVTileCoordinate::toString(tile));
}

} // namespace Ptv::MVXDataControl
