/*
 * Gives a fresh uid to each package item that repeats the uid of an item visited before it.
 * packageItemsInVisitOrder first flattens the folder tree into a list; updatePackage then goes
 * over that list twice, once to collect all the uids in use and once to replace the repeats. The
 * visiting order matters, since it decides which of two items keeps its uid.
 */
#include "mvxdatacontrol/updaters/PackageUpdaterNewUids.h"

#include <QSet>

#include <vector>

#include "core/Msg.h"
#include "mvxdata/content/Content.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/UidGenerator.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::MVXData::Content::ContentObjectBase;

/// The graphs, folders, resources and function graphs of the package in
/// visiting order: depth first, a folder before its content.
std::vector<ContentObjectBase*> packageItemsInVisitOrder(Ptv::MVXData::Content::Package* package)
{
    using Position = Ptv::Data::ContainerListBase::const_iterator;
    std::vector<ContentObjectBase*> items;
    // A stack of open folder levels, each with its current position and its end, takes the place
    // of recursion. A folder A holding graph B, followed by graph C, gives A, B, C.
    std::vector<std::pair<Position, Position>> pending {{package->content.begin(), package->content.end()}};
    while (!pending.empty()) {
        // Both names refer into the vector. The position is advanced before emplace_back, which
        // may move the elements, and neither name is used after that.
        auto& [position, end] = pending.back();
        if (position == end) {
            pending.pop_back();
            continue;
        }
        auto* item = static_cast<ContentObjectBase*>(*position++);
        if (auto* group = dynamic_cast<Ptv::MVXData::Content::Group*>(item)) {
            items.push_back(item);
            const Ptv::MVXData::Content::Content& content = group->content;
            pending.emplace_back(content.begin(), content.end());
        } else if (dynamic_cast<Ptv::MVXData::Content::Graph*>(item)
                   || dynamic_cast<Ptv::MVXData::Content::Resource*>(item)
                   || dynamic_cast<Ptv::MVXData::Content::Function*>(item)) {
            items.push_back(item);
        }
    }
    return items;
}

} // namespace

PackageUpdaterNewUids::PackageUpdaterNewUids(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : PackageUpdater(version, options, true,
                     {"Zel::Core::PackageUpdaterNewUids",
                      QT_TRANSLATE_NOOP("Zel::Core::PackageUpdaterNewUids", "New uids for repeated item uids"),
                      QT_TRANSLATE_NOOP("Zel::Core::PackageUpdaterNewUids",
                                        "Give a new uid to every package item whose uid an earlier item already has")},
                     0, AfterUrlConversion)
{
}

bool PackageUpdaterNewUids::updatePackage(Ptv::MVXData::Content::Package* package, const QString&,
                                          const QSharedPointer<Ptv::Core::Msg>& report) const
{
    if (!package)
        return false;
    const std::vector<ContentObjectBase*> items = packageItemsInVisitOrder(package);
    // Every uid of the package is known before the first draw, so that a
    // new uid never equals that of an item met later, which would then be
    // renumbered in turn and lose its references.
    QSet<quint32> taken;
    for (const ContentObjectBase* item : items)
        taken.insert(item->uid.value());
    // Holds the uids of the items already passed, so the first holder of a uid keeps it. With 7,
    // 9, 7 only the third item changes, and its new uid is neither 7 nor 9.
    QSet<quint32> seen;
    for (ContentObjectBase* item : items) {
        const quint32 uid = item->uid.value();
        if (!seen.contains(uid)) {
            seen.insert(uid);
            continue;
        }
        const quint32 fresh
            = Ptv::MVXData::UidGenerator::draw([&taken](std::uint32_t candidate) { return taken.contains(candidate); });
        item->uid.setValueNoHistory(fresh);
        // Without this a later draw in the same run could return the same number again.
        taken.insert(fresh);
        seen.insert(fresh);
        if (report)
            report->addChild(translated("Generate new uid for item '%1': %2")
                                 .arg(QString::fromStdString(item->identifier.value()))
                                 .arg(fresh),
                             Ptv::Core::Msg::Info);
    }
    return true;
}

} // namespace Ptv::MVXDataControl
