#pragma once

#include "mvxdatacontrol/package/PackageToLoad.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace ProgramCommand {

/// The packages opened so far by one loading call, in loading order, with
/// indexes by item and by file path so that a long list of packages is
/// searched in constant time.
class LoadedPackages
{
public:
    using Item = Ptv::MVXDataControl::PackageToLoad;
    using PackageBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;

    /// Whether an equal item (same uid, path text, package and referring
    /// package) is in the list.
    bool contains(const Item& item) const;
    /// Appends the item unless an equal one is there; true when appended.
    bool append(const Item& item);
    /// The package of the first item with exactly this path; empty when none.
    PackageBox findByPath(const QString& path) const;

    const Ptv::MVXDataControl::PackageToLoadList& items() const { return m_items; }

private:
    static QString key(const Item& item);

    Ptv::MVXDataControl::PackageToLoadList m_items;
    QSet<QString> m_keys;
    QHash<QString, PackageBox> m_byPath;
};

} // namespace ProgramCommand
