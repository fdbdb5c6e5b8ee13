#pragma once

#include <cstdint>

#include <QList>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class Dependency;
class Package;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// One package to load or register: the uid under which the referring
/// package knows it (0 when none is known, as for an input file or a new
/// package), its file path (empty for a package without a file), the package
/// once read, the package whose dependency produced the record (empty for an
/// input) and that dependency itself, so that a change of uid rewrites the
/// right one even when the referrer holds several with the same uid.
struct PackageToLoad
{
    std::uint32_t uid = 0;
    QString path;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package> package;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package> referrer;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Dependency> dependency;
};

using PackageToLoadList = QList<PackageToLoad>;

} // namespace Ptv::MVXDataControl
