/*
 * Tests that an entity's prim path is kept as text in its metadata, and that a missing entry or
 * one that isn't text reads as an empty path.
 */
#include "core/MetadataDict.h"
#include "scene/SceneGraph/Entity.h"
#include "scene/sync/EntityPrimPath.h"

#include <QSize>

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;

TEST(EntityPrimPath, StoredAsTextUnderUsdPrimPath)
{
    Entity entity("e", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(getUSDPrimPath(entity), "");
    int changes = 0;
    QObject::connect(&entity, &Entity::metaDataChanged, [&changes](const QString& key) {
        EXPECT_EQ(key, "usd_prim_path");
        ++changes;
    });
    setUSDPrimPath(entity, "/root/Cam");
    // Setting the same path again must not signal a change, so the counter stays at 1.
    setUSDPrimPath(entity, "/root/Cam");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(getUSDPrimPath(entity), "/root/Cam");
    EXPECT_EQ(entity.getMetadataDict()->metaData("usd_prim_path"), QVariant(QString("/root/Cam")));

    setUSDPrimPath(entity, "/root/Caméra");
    EXPECT_EQ(getUSDPrimPath(entity), "/root/Caméra") << "UTF-8 both ways";
    setUSDPrimPath(entity, "");
    EXPECT_EQ(getUSDPrimPath(entity), "");
    // An empty path is stored as an entry and doesn't remove it. The getter returns "" in both
    // cases, so only the metadata shows the difference.
    EXPECT_TRUE(entity.getMetadataDict()->metaData("usd_prim_path").isValid());

    entity.getMetadataDict()->setMetaData("usd_prim_path", QVariant::fromValue(QSize(1, 2)));
    EXPECT_EQ(getUSDPrimPath(entity), "") << "a value that is no text";
}
