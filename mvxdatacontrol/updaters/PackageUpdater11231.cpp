/*
 * Rewrites label-based graph URLs in a package to identifier-based ones. The URL attributes are
 * collected once and grouped by dependency uid; then each readable ".mvxar" dependency is
 * inspected, its graphs are indexed by label URL, and the attributes with its uid are looked up in
 * that index. Attributes are changed in place through the collected pointers, without history. A
 * URL that cannot be matched is reported and left as it is, and the step still returns true.
 */
#include "mvxdatacontrol/updaters/PackageUpdater11231.h"
#include "core/PathNames.h"

#include <QHash>

#include <algorithm>

#include "core/Msg.h"
#include "data/Attribute.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/updaters/DependencyInspection.h"

namespace Ptv::MVXDataControl {

namespace {

// translated() searches under this context, so it has to equal the literal in the
// QT_TRANSLATE_NOOP calls below, which differs from the namespace of the class.
const char* const context11231 = "Zel::Core::PackageUpdater11231";

} // namespace

PackageUpdater11231::PackageUpdater11231(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : PackageUpdater(version, options, true,
                     {context11231,
                      QT_TRANSLATE_NOOP("Zel::Core::PackageUpdater11231", "Archive graph URLs by identifier"),
                      QT_TRANSLATE_NOOP("Zel::Core::PackageUpdater11231",
                                        "Rewrite the URLs that name a graph of a compiled archive by its label so "
                                        "that they name it by its identifier")},
                     0, AfterUrlConversion)
{
}

bool PackageUpdater11231::updatePackage(Ptv::MVXData::Content::Package* package, const QString&,
                                        const QSharedPointer<Ptv::Core::Msg>& report) const
{
    if (!package)
        return true;
    const std::vector<Ptv::Data::Attribute<std::string>*> attributes
        = DependencyInspection::collectUrlAttributes(package);

    // Each attribute's dependency uid, read once; the attributes of each
    // uid and those without one, in collected order.
    QHash<unsigned, QList<qsizetype>> byUid;
    QList<qsizetype> withoutUid;
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const unsigned uid = UrlTools::getDependencyUid(QString::fromStdString(attributes[i]->value()));
        if (uid == 0)
            withoutUid.append(qsizetype(i));
        else
            byUid[uid].append(qsizetype(i));
    }

    int rewritten = 0;
    for (Ptv::MVXData::Content::Dependency* dependency : package->dependencies.items()) {
        const QString fileName = Ptv::Core::PathNames::text(dependency->filename.value());
        if (!fileName.endsWith(QLatin1String(".mvxar")))
            continue;
        const unsigned dependencyUid = dependency->uid.value();
        const QSharedPointer<const DependencyInspection::Summary> summary = DependencyInspection::inspect(fileName);
        // An archive that cannot be read, or that lists no graphs, is passed over without a
        // message, and the URLs pointing to it keep their labels.
        if (!summary->readable || summary->graphs.isEmpty())
            continue;
        // The graphs by label-based URL, in walk order.
        QHash<QString, QList<qsizetype>> byLabel;
        for (qsizetype g = 0; g < summary->graphs.size(); ++g)
            byLabel[summary->graphs.at(g).labelUrl].append(g);

        // The attributes of this dependency and those without uid, merged
        // back into collected order.
        QList<qsizetype> concerned = withoutUid;
        if (dependencyUid != 0)
            concerned += byUid.value(dependencyUid);
        // Sorting the indexes restores the collected order: {1, 4} without uid plus {0, 3} of this
        // dependency becomes 0, 1, 3, 4, which is also the order of the report lines.
        std::sort(concerned.begin(), concerned.end());
        for (const qsizetype index : std::as_const(concerned)) {
            Ptv::Data::Attribute<std::string>* attribute = attributes[std::size_t(index)];
            const QString value = Ptv::Core::PathNames::text(attribute->value());
            const unsigned uid = UrlTools::getDependencyUid(value);
            // Attributes without a uid take part in the pass of each archive that gets this far,
            // so with two such archives the same URL is reported twice.
            if (uid == 0) {
                if (report)
                    report->addChild(translated("WARNING: Fail to read dependency uid from url (%1)").arg(value),
                                     Ptv::Core::Msg::Info);
                continue;
            }
            if (uid != dependencyUid)
                continue;
            QString withoutDependency = value;
            UrlTools::removeDependencyQuery(withoutDependency);
            // The stripped URL is taken to be the front part of the value: with 30 characters
            // before and 18 after stripping, the last 12 are kept and put back behind the
            // identifier URL.
            const QString rest = value.mid(withoutDependency.size());
            const QList<qsizetype> matches = byLabel.value(withoutDependency);
            if (matches.size() > 1 && report)
                report->addChild(translated("WARNING: Multiple graphs found with the same label based url. Invalid "
                                            "external references may occurs (%1)")
                                     .arg(value),
                                 Ptv::Core::Msg::Info);
            if (matches.isEmpty()) {
                if (report)
                    report->addChild(translated("WARNING: No valid Graph found."), Ptv::Core::Msg::Info);
                continue;
            }
            // With several graphs under one label URL the first in walk order wins, because the
            // indexes were appended in ascending order.
            const QString newValue = summary->graphs.at(matches.first()).identifierUrl + rest;
            attribute->setValueNoHistory(Ptv::Core::PathNames::bytes(newValue));
            ++rewritten;
            // The two URLs go into one arg() call, which fills both places in a single pass; in
            // chained calls a percent sequence inside the first URL could be taken for a place
            // marker.
            if (report)
                report->addChild(QStringLiteral("[%1] %2 -> %3").arg(rewritten).arg(value, newValue),
                                 Ptv::Core::Msg::Info);
        }
    }
    return true;
}

} // namespace Ptv::MVXDataControl
