/*
 * Maps a URL to a compositing node kind and lists the kinds on offer. createAtomic normalizes the
 * drive letter first, so the scheme test, the path lookup and the stored URL all use one spelling.
 * getAtomics builds its list afresh on each call and keeps no state.
 */
#include "mvxdatacontrol/graph/CompGraphAtomicProvider.h"

#include "core/UrlUtils.h"
#include "mvxdatacontrol/graph/CompGraphAtomic.h"

namespace Ptv::MVXDataControl {

std::shared_ptr<GraphAtomic> CompGraphAtomicProvider::createAtomic(const QString& url) const
{
    const QString normalized = Ptv::Core::UrlUtils::normalizeDriveLetter(url);
    if (Ptv::Core::UrlUtils::getScheme(normalized) != CompGraphAtomic::getUrlScheme())
        return nullptr;
    const QString path = Ptv::Core::UrlUtils::getPath(normalized);
    const int kind = CompGraphAtomic::kindFromPath(path);
    // Filter counts only with the exact path "compnode"; another path that kindFromPath maps to
    // Filter gives null.
    if (kind == CompGraphAtomic::Filter && path != QLatin1String("compnode"))
        return nullptr;
    return std::make_shared<CompGraphAtomic>(normalized, kind);
}

QList<std::shared_ptr<GraphAtomic>> CompGraphAtomicProvider::getAtomics() const
{
    const QList<std::shared_ptr<GraphAtomic>> filters = CompGraphAtomic::getFilterAtomics();
    QList<std::shared_ptr<GraphAtomic>> atomics;
    atomics.reserve(filters.size() + 4);
    atomics.append(filters);
    for (int kind : {CompGraphAtomic::InputColor, CompGraphAtomic::InputGrayscale, CompGraphAtomic::InputNumeric,
                     CompGraphAtomic::Output})
        atomics.append(CompGraphAtomic::createInterfaceAtomic(kind));
    return atomics;
}

} // namespace Ptv::MVXDataControl
