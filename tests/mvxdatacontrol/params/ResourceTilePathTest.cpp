/*
 * Checks which file path a resource gives for one UV tile. A package holds a tiled file, a tiled
 * linked file and a plain file; a table pairs them with tiles and expected paths, and the last
 * lines cover a removed resource and an empty box.
 */
#include <gtest/gtest.h>

#include "core/UVTileCoordinate.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/params/ResourceTilePath.h"

#include "../graph/GraphServicesFixture.h"

using Ptv::Core::UVTileCoordinate;
using Ptv::Data::DataPointerBox;
using Ptv::MVXData::Content::Resource;
using Ptv::MVXDataControl::getResourceTilePath;

TEST(ResourceTilePathTest, TilePathsOfAResource)
{
    GraphServicesFixture::Package pkg;
    const DataPointerBox<Resource> tiled(pkg.addFileResource(QStringLiteral("/maps/tex_$(udim).png")));
    const DataPointerBox<Resource> linked(pkg.addLinkedResource(QStringLiteral("/maps/copy_$(udim).png")));
    const DataPointerBox<Resource> plain(pkg.addFileResource(QStringLiteral("/maps/plain.png")));

    // The tile number is 1001 + u + 10 * v: {3, 2} gives 1001 + 3 + 20 = 1024, and {4, 6453} gives
    // 65535, the top of 16 bits. {4, 6553} would need 66535, and u = 10 would give 1011, the
    // number of tile {0, 1}.
    const struct
    {
        const DataPointerBox<Resource>* resource;
        UVTileCoordinate tile;
        QString path;
    } cases[] = {
        {&tiled, {3, 2}, QStringLiteral("/maps/tex_1024.png")},
        {&tiled, UVTileCoordinate::invalid(), QStringLiteral("/maps/tex_1001.png")},
        {&tiled, UVTileCoordinate::allTiles, QStringLiteral("/maps/tex_1001.png")},
        {&tiled, {4, 6453}, QStringLiteral("/maps/tex_65535.png")},
        // No number: no file, rather than the file of another tile.
        {&tiled, {4, 6553}, QString()},
        {&tiled, {10, 0}, QString()},
        {&linked, {1, 0}, QStringLiteral("/maps/copy_1002.png")},
        {&plain, {3, 2}, QStringLiteral("/maps/plain.png")},
        {&plain, {10, 0}, QStringLiteral("/maps/plain.png")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getResourceTilePath(c.tile, *c.resource), c.path) << c.path.toStdString();

    Resource* removed = tiled.get();
    pkg.edit([&](Ptv::Data::ModificationContext& context) { return pkg.package->content.remove(context, removed); });
    // Tile {0, 0} has a number, so the empty path comes from the resource being gone.
    EXPECT_EQ(getResourceTilePath({0, 0}, tiled), QString());
    EXPECT_EQ(getResourceTilePath({0, 0}, DataPointerBox<Resource>()), QString());
}
