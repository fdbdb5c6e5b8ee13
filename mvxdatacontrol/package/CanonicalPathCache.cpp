#include "mvxdatacontrol/package/CanonicalPathCache.h"

#include <QFileInfo>
#include <QHash>

#include <memory>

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
        return QFileInfo(localPath).canonicalFilePath();
    const auto found = memory.known.constFind(localPath);
    if (found != memory.known.cend())
        return found.value();
    const QString canonical = QFileInfo(localPath).canonicalFilePath();
    memory.known.insert(localPath, canonical);
    return canonical;
}

} // namespace Ptv::MVXDataControl
