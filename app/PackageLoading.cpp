#include "app/PackageLoading.h"
#include "core/PathNames.h"

#include "app/KestruneLog.h"
#include "app/LoadedPackages.h"
#include "core/Msg.h"
#include "core/UrlAliases.h"
#include "core/XmlValueConverterURLPrefixReplacement.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/package/CanonicalPathCache.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include <QFileInfo>
#include <QQueue>
#include <QSet>

#include <iostream>

using Ptv::MVXDataControl::PackagesListManager;
using Ptv::MVXDataControl::PackageToLoad;
using Ptv::MVXDataControl::PackageToLoadList;

namespace ProgramCommand {

namespace {

// Loading failures go straight to standard error, without level or
// category, whatever the verbosity.
void writeError(const QString& text, const QString& path)
{
    // A byte of the name that is not UTF-8 written "\xFF", as every message
    // writes it.
    const std::string bytes = Ptv::Core::PathNames::shownBytes(text + path + QLatin1Char('\n'));
    std::cerr.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cerr.flush();
}

// Loading reports no progress.
class NoProgress : public Ptv::Core::ProgressCB
{
public:
    void setProgress(float) override {}
};

// After a failure nothing is registered: the packages read by this loading
// hang nowhere and are deleted, each once.
void discardUnregistered(const LoadedPackages& loaded)
{
    QSet<Ptv::MVXData::Content::Package*> discarded;
    for (const PackageToLoad& item : loaded.items()) {
        Ptv::MVXData::Content::Package* package = item.package.get();
        if (package && !package->parent() && !discarded.contains(package)) {
            discarded.insert(package);
            delete package;
        }
    }
}

} // namespace

int loadPackage(PackageToLoad& item, PackagesListManager& packagesList, const LoadedPackages& loaded,
                const Ptv::Core::UrlAliases& aliases)
{
    if (item.package)
        return 0;

    const QString canonical = Ptv::MVXDataControl::CanonicalPathCache::canonicalFilePath(item.path);
    if (!canonical.isEmpty())
        item.path = canonical;

    // One file is opened once per loading.
    if (const LoadedPackages::PackageBox known = loaded.findByPath(item.path)) {
        item.package = known;
        return 0;
    }
    // Nor is a file the package list holds already (an output merged into
    // that an input depends on): a second copy of it would only be
    // discarded when registered.
    if (const PackagesListManager::PackageBox held = packagesList.findPackageByFilePath(item.path)) {
        item.package = held;
        return 0;
    }

    // One converter for every alias, each URL's alias found by its name.
    PackagesListManager::ConverterList converters;
    if (!aliases.isEmpty())
        converters.append(QSharedPointer<Ptv::Core::XmlValueConverterURLPrefixReplacement>::create(aliases));

    const auto report = std::make_shared<Ptv::Core::Msg>();
    bool failed = false;
    const NoProgress noProgress;
    int readFlags = Ptv::MVXDataControl::PackageReader::NoBackup;
    const LoadedPackages::PackageBox package =
        packagesList.readPackageFile(item.path, failed, noProgress, {}, &converters, report, nullptr, readFlags);
    if (failed || !package) {
        if (!report->children().isEmpty())
            logKestruneReport(*report);
        return 1;
    }
    // The rest of the report of a read that worked stays silent, but not
    // what tells of content removed or left unconverted (model graphs
    // dropped, options kept as they were).
    logKestruneReportWarnings(*report);
    item.package = package;
    return 0;
}

int loadPackagesWithDependencies(PackagesListManager& packagesList, const QStringList& inputs,
                                 const Ptv::Core::UrlAliases& aliases, bool withDependencies)
{
    // Only reading happens here: the files compared stay as they are, and
    // each path text is resolved once.
    const Ptv::MVXDataControl::CanonicalPathCache canonicalPaths;
    LoadedPackages loaded;
    QQueue<PackageToLoad> queue;
    // A package reached through many records (one per package that depends
    // on it) has its dependencies collected once: what they are does not
    // depend on who refers to it, and collecting them per record would make
    // densely linked packages cost the cube of their number.
    QSet<const Ptv::MVXData::Content::Package*> collected;

    const auto collect = [&](const PackageToLoad& item) {
        if (!loaded.append(item))
            return false;
        if (withDependencies && !collected.contains(item.package.get())) {
            collected.insert(item.package.get());
            for (const PackageToLoad& dependency : packagesList.repairDependencies(item))
                queue.enqueue(dependency);
        }
        return true;
    };

    for (const QString& input : inputs) {
        PackageToLoad item;
        item.path = input;
        if (loadPackage(item, packagesList, loaded, aliases) != 0) {
            writeError(QStringLiteral("Cannot load: "), item.path);
            discardUnregistered(loaded);
            return 1;
        }
        collect(item);
    }

    while (!queue.isEmpty()) {
        PackageToLoad item = queue.dequeue();
        if (loadPackage(item, packagesList, loaded, aliases) != 0) {
            QSet<QString> named;
            for (const PackageToLoad& referring : loaded.items()) {
                if (referring.package && referring.package == item.referrer && !named.contains(referring.path)) {
                    named.insert(referring.path);
                    writeError(QStringLiteral("Cannot load dependency from : "), referring.path);
                }
            }
            writeError(QStringLiteral("Cannot load dependency: "), item.path);
            discardUnregistered(loaded);
            return 1;
        }
        collect(item);
    }

    packagesList.registerPackages(loaded.items());
    return 0;
}

} // namespace ProgramCommand
