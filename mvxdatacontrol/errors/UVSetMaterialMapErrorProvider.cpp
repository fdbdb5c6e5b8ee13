#include "mvxdatacontrol/errors/UVSetMaterialMapErrorProvider.h"

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include <QCoreApplication>

#include "core/StringTools.h"
#include "core/UVTileCoordinate.h"
#include "core/UdimNumber.h"
#include "mvxdatacontrol/errors/ErrorTexts.h"
#include "mvxdatacontrol/graph/UVTileProvider.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
using Ptv::Core::UVTileCoordinate;
using Ptv::MVXData::Content::UVSetMaterialMap;
using Ptv::MVXData::Content::UVSetMaterialMapEntry;

namespace {

/// A tile of an entry's text, or a piece of the text that names no tile
/// (kept as written, so that the message can show it).
using UvListedTile = std::variant<UVTileCoordinate, std::string>;

/// The tiles of a tile text in text order; pieces whose numbers do not read
/// stand as their text.
std::vector<UvListedTile> uvTilesOfText(const std::string& text)
{
    std::vector<UvListedTile> tiles;
    for (const std::string& piece : Ptv::Core::StringTools::split(text, ' ', true)) {
        bool ok = true;
        const std::vector<UVTileCoordinate> parsed = UVTileCoordinate::listFromString(piece, &ok);
        if (!ok) {
            tiles.emplace_back(piece);
            continue;
        }
        for (const UVTileCoordinate& tile : parsed)
            tiles.emplace_back(tile);
    }
    return tiles;
}

/// Numbers of the tiles separated by single spaces; special tiles are
/// skipped, a tile without number leaves only its separator, a piece that
/// names no tile shows as written.
QString uvTileListText(const std::vector<UvListedTile>& tiles)
{
    QString text;
    for (const UvListedTile& listed : tiles) {
        QString item;
        if (const auto* tile = std::get_if<UVTileCoordinate>(&listed)) {
            if (tile->isUndefined() || tile->isAllTiles())
                continue;
            item = Ptv::Core::UdimNumber::toString(Ptv::Core::UdimNumber::fromTile(*tile));
        } else {
            item = escapeForMessage(std::get<std::string>(listed));
        }
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += item;
    }
    return text;
}

} // namespace

UVSetMaterialMapErrorProvider::UVSetMaterialMapErrorProvider()
    : SingleDataErrorProvider("UVSetMaterialMapErrorProvider", {})
{
}

UVSetMaterialMapErrorProvider& UVSetMaterialMapErrorProvider::instance()
{
    static UVSetMaterialMapErrorProvider provider;
    return provider;
}

bool UVSetMaterialMapErrorProvider::appliesTo(const Ptv::Data::BaseObject* object)
{
    // Every content object the checks look at is a structure: attributes,
    // lists and unions are turned away before any type test.
    if (!object || !object->isStruct())
        return false;
    return dynamic_cast<const UVSetMaterialMap*>(object) != nullptr;
}

UVSetMaterialMap* UVSetMaterialMapErrorProvider::getField(UVSetMaterialMap* map)
{
    return map;
}

QSharedPointer<Msg> UVSetMaterialMapErrorProvider::check(UVSetMaterialMap* map)
{
    if (!map)
        return {};
    std::vector<const UVSetMaterialMapEntry*> entries;
    for (const UVSetMaterialMapEntry* entry : map->entries.items())
        entries.push_back(entry);

    // Tiles given twice: entries with exactly the same text.
    std::vector<UvListedTile> duplicates;
    bool hasDuplicates = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& text = entries[i]->uvTiles.value();
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[j]->uvTiles.value() != text)
                continue;
            hasDuplicates = true;
            for (UvListedTile& tile : uvTilesOfText(text)) {
                if (std::holds_alternative<UVTileCoordinate>(tile))
                    duplicates.push_back(std::move(tile));
            }
            break;
        }
    }

    // Tiles the UV set does not have, and text that names no tile.
    std::vector<UvListedTile> invalid;
    std::optional<std::vector<UVTileCoordinate>> available;
    for (const UVSetMaterialMapEntry* entry : entries) {
        for (UvListedTile& listed : uvTilesOfText(entry->uvTiles.value())) {
            const auto* tile = std::get_if<UVTileCoordinate>(&listed);
            if (!tile) {
                invalid.push_back(std::move(listed));
                continue;
            }
            if (tile->isUndefined() || tile->isAllTiles())
                continue;
            if (!available)
                available = UVTileProvider::getTiles(UVTileProvider::MapBox(map), std::string());
            if (std::find(available->begin(), available->end(), *tile) == available->end())
                invalid.push_back(std::move(listed));
        }
    }

    QStringList texts;
    if (hasDuplicates)
        texts.append(QCoreApplication::translate("QObject", "UV tiles are assigned multiple times: %1")
                         .arg(uvTileListText(duplicates)));
    if (!invalid.empty())
        texts.append(QCoreApplication::translate("QObject", "Invalid UV tiles: %1").arg(uvTileListText(invalid)));
    if (texts.isEmpty())
        return {};
    auto report = QSharedPointer<Msg>::create(QString(), Msg::Warning);
    for (const QString& text : std::as_const(texts)) {
        if (!text.isEmpty())
            report->addChild(text, Msg::Warning);
    }
    return report;
}

} // namespace Ptv::MVXDataControl::Errors
