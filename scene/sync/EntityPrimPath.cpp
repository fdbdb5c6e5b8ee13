/*
 * Reads and writes an entity's prim path as a metadata text, converting between UTF-8 std::string
 * and QString.
 */
#include "scene/sync/EntityPrimPath.h"

#include <QVariant>

#include "core/MetadataDict.h"
#include "scene/SceneGraph/Entity.h"

namespace Ptv::SceneGraph {

namespace {

const QString& usdPrimPathKey()
{
    // Built once and shared, so reading and writing cannot drift apart in the key they use.
    static const QString key(QStringLiteral("usd_prim_path"));
    return key;
}

} // namespace

std::string getUSDPrimPath(const Entity& entity)
{
    return entity.getMetadataDict()->metaData(usdPrimPathKey()).toString().toStdString();
}

void setUSDPrimPath(Entity& entity, const std::string& path)
{
    entity.getMetadataDict()->setMetaData(usdPrimPathKey(), QVariant(QString::fromStdString(path)));
}

} // namespace Ptv::SceneGraph
