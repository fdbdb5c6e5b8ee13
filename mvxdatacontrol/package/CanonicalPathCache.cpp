/*
 * Canonical paths are remembered in one map per thread, used only while that thread's count of
 * open scopes is above zero. Each scope raises the count and lowers it again when it ends; the
 * last one empties the map.
 */
#include "mvxdatacontrol/package/CanonicalPathCache.h"

#include <QFileInfo>
#include <QHash>

#include <memory>

#include "core/PathNames.h"

namespace Ptv::MVXDataControl {

namespace {

struct CanonicalPathMemory
{
    int scopes = 0;
    QHash<QString, QString> known;
};

CanonicalPathMemory& canonicalPathMemory()
{
    thread_local CanonicalPathMemory memory;
    return memory;
}

} // namespace

CanonicalPathCache::CanonicalPathCache()
{
    ++canonicalPathMemory().scopes;
}

CanonicalPathCache::~CanonicalPathCache()
{
    CanonicalPathMemory& memory = canonicalPathMemory();
    if (--memory.scopes == 0)
        memory.known.clear();
}

QString CanonicalPathCache::canonicalFilePath(const QString& localPath)
{
    CanonicalPathMemory& memory = canonicalPathMemory();
    if (memory.scopes == 0)
        return Ptv::Core::PathNames::canonical(localPath);
    const auto found = memory.known.constFind(localPath);
    if (found != memory.known.cend())
        return found.value();
    const QString canonical = Ptv::Core::PathNames::canonical(localPath);
    // An empty result is remembered too, so a file created later stays unresolved until the
    // outermost scope closes.
    memory.known.insert(localPath, canonical);
    return canonical;
}

} // namespace Ptv::MVXDataControl
