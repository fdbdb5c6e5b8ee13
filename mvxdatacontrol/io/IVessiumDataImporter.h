#pragma once

#include <QSharedPointer>

#include "mvxdatacontrol/io/IDataImporter.h"

namespace Ptv::Core {
class Msg;
class ProgressCB;
} // namespace Ptv::Core

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

/// An importer that turns the bytes of an open device into a package.
class IVessiumDataImporter : public Ptv::Core::Extensions::IDataImporter
{
public:
    /// A new package owned by the caller, or null; problems go into the
    /// report (type 4) when it is not null.
    virtual Ptv::MVXData::Content::Package* importPackage(QIODevice* device,
                                                          const QSharedPointer<Ptv::Core::Msg>& report,
                                                          Ptv::Core::ProgressCB* progress) const = 0;

protected:
    IVessiumDataImporter() = default;
    IVessiumDataImporter(const IVessiumDataImporter&) = default;
    IVessiumDataImporter& operator=(const IVessiumDataImporter&) = default;
    ~IVessiumDataImporter() = default;
};

} // namespace Ptv::MVXDataControl
