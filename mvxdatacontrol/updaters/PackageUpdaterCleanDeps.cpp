/*
 * Removes the dependencies that no URL attribute of the package refers to. A first pass sorts the
 * collected URLs into the dependency uids they name and the object path keys of those that name
 * none. A second pass walks the dependency list and erases each entry that the isUsed lambda
 * rejects. The path keys are compared with the contents of the dependency file, which is inspected
 * only when the uids alone cannot decide.
 */
#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps.h"
#include "core/PathNames.h"
#include "core/UrlUtils.h"

#include <QSet>
#include <QUrl>

#include "core/Msg.h"
#include "data/Attribute.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/updaters/DependencyInspection.h"

namespace Ptv::MVXDataControl {

PackageUpdaterCleanDeps::PackageUpdaterCleanDeps(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : PackageUpdater(version, options, false,
                     {"Zel::Core::PackageUpdaterCleanDeps",
                      QT_TRANSLATE_NOOP("Zel::Core::PackageUpdaterCleanDeps", "Remove unused package dependencies"),
                      QT_TRANSLATE_NOOP("Zel::Core::PackageUpdaterCleanDeps", "Remove unused package dependencies")},
                     NoConfirmation | NoTrace, AfterUrlConversion)
{
}

bool PackageUpdaterCleanDeps::updatePackage(Ptv::MVXData::Content::Package* package, const QString& url,
                                            const QSharedPointer<Ptv::Core::Msg>& report) const
{
    if (!package)
        return true;
    const std::vector<Ptv::Data::Attribute<std::string>*> attributes
        = DependencyInspection::collectUrlAttributes(package);
    // With no URL attribute at all the list stays as it is, rather than every dependency counting
    // as unused.
    if (attributes.empty())
        return true;

    // What the URLs say, read once: the dependency uids they name, and the
    // object paths of those that name none.
    QSet<unsigned> namedUids;
    QSet<QString> unnamedPaths;
    bool anyUnnamed = false;
    for (const Ptv::Data::Attribute<std::string>* attribute : attributes) {
        const QString value = Ptv::Core::PathNames::text(attribute->value());
        const unsigned uid = UrlTools::getDependencyUid(value);
        if (uid != 0) {
            namedUids.insert(uid);
            continue;
        }
        // Set even when no path key comes out: the dependency files are then still inspected, so
        // an unreadable one is kept.
        anyUnnamed = true;
        const QString key = DependencyInspection::itemPathKey(value);
        if (!key.isNull())
            unnamedPaths.insert(key);
    }

    const auto isUsed = [&](const QString& fileName, unsigned uid) {
        // An entry whose file URL equals the package's own URL is kept whatever the attributes
        // say. A named uid settles the matter without an inspection.
        if (Ptv::Core::UrlUtils::fileUrl(fileName).toString() == url || namedUids.contains(uid))
            return true;
        if (!anyUnnamed)
            return false;
        const QSharedPointer<const DependencyInspection::Summary> summary = DependencyInspection::inspect(fileName);
        // What cannot be checked is kept.
        if (!summary->readable)
            return true;
        // Walking the smaller set limits the lookups: 3 unnamed paths against 5000 objects in the
        // file take at most 3.
        const QSet<QString>& smaller = summary->itemPaths.size() < unnamedPaths.size() ? summary->itemPaths
                                                                                       : unnamedPaths;
        const QSet<QString>& larger = &smaller == &unnamedPaths ? summary->itemPaths : unnamedPaths;
        for (const QString& path : smaller) {
            if (larger.contains(path))
                return true;
        }
        return false;
    };

    auto& list = package->dependencies;
    for (auto it = list.begin(); it != list.end();) {
        auto* dependency = static_cast<Ptv::MVXData::Content::Dependency*>(*it);
        const QString fileName = Ptv::Core::PathNames::text(dependency->filename.value());
        if (isUsed(fileName, dependency->uid.value())) {
            ++it;
            continue;
        }
        // The erase returns the next position, so the iterator is advanced only for entries that
        // stay. The file name is a copy and can still be reported.
        it = list.eraseNoHistory(it);
        if (report)
            report->addChild(translated("Unused dependency removed: %1").arg(fileName), Ptv::Core::Msg::AutoChange);
    }
    return true;
}

} // namespace Ptv::MVXDataControl
