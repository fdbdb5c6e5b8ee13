#pragma once

#include <QSharedPointer>
#include <QString>

#include "mvxdatacontrol/io/IUpdater.h"

namespace Ptv::Core {
class Msg;
class ProgressCB;
} // namespace Ptv::Core

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

/// An updater that corrects the loaded tree of a package whose updater
/// version is older. The reader calls it twice, once per stage; it works in
/// one of them and answers true in the other without changing anything.
class IPackageUpdater : public Ptv::Core::Extensions::IUpdater
{
public:
    /// The point of the reading at which `update` is called.
    enum Stage : qint32 {
        /// Right after the import: file references hold the text of the file.
        BeforeUrlConversion = 0,
        /// After the file references have been made absolute.
        AfterUrlConversion = 1,
    };

    /// False when the update failed; messages go under the report when it
    /// is not null.
    virtual bool update(Stage stage, Ptv::MVXData::Content::Package* package, const QString& url,
                        const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress) const = 0;

protected:
    IPackageUpdater() = default;
    IPackageUpdater(const IPackageUpdater&) = default;
    IPackageUpdater& operator=(const IPackageUpdater&) = default;
    ~IPackageUpdater() = default;
};

} // namespace Ptv::MVXDataControl
