#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QList>
#include <QSharedPointer>

#include "core/DataVersion.h"

class QUrl;

namespace Ptv::Core {
class IXmlValueConverter;
class Msg;
class ProgressCB;
} // namespace Ptv::Core

namespace Ptv::Core::Extensions {
class IUpdater;
}

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

/// Turns a package URL into a package: chooses the importer by the URL's
/// name, reads the file's format and updater versions, refuses files that
/// are too new or too old, asks for confirmation, writes a backup, runs the
/// format updaters over the file text, imports, runs the package updaters
/// before and after making file references absolute, checks feature
/// versions, stamps the new versions and checks validity. Every problem goes
/// into the report tree; the result is then null.
///
/// The first reader ever created registers the importers, version readers
/// and updaters (`InterfaceDB`). A reader keeps no state between readings.
class PackageReader
{
public:
    using UpdaterList = QList<QSharedPointer<Ptv::Core::Extensions::IUpdater>>;
    /// Asked with the updaters that need confirmation, the URL and the
    /// file's updater version; false stops the reading.
    using ConfirmCallback =
        std::function<bool(const UpdaterList&, const QUrl&, const Ptv::Core::Extensions::DataVersion&)>;
    using Converters = std::vector<std::shared_ptr<Ptv::Core::IXmlValueConverter>>;

    /// Bits of the reading flags.
    enum ReadFlag : int {
        /// No backup copy is written before updating.
        NoBackup = 1,
    };

    class Impl;

    PackageReader();
    ~PackageReader();
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    /// Reads the package; the caller owns the result (detached, registered
    /// nowhere). Null on any failure, the cause in the report when it is not
    /// null. `converters` are applied to the file references after they have
    /// been made absolute; `updated` (when given) tells whether updaters
    /// changed the package.
    Ptv::MVXData::Content::Package* read(const QUrl& url, const QSharedPointer<Ptv::Core::Msg>& report = {},
                                         Ptv::Core::ProgressCB* progress = nullptr,
                                         const ConfirmCallback& confirm = {}, const Converters* converters = nullptr,
                                         bool* updated = nullptr, int flags = 0) const;

    /// The format version a file of the URL's kind gets when it is written
    /// (0.0.0.0 when no importer reads such a URL).
    Ptv::Core::Extensions::DataVersion getCurrentFormatVersion(const QUrl& url) const;
    /// The newest updater for files of the URL's kind, or null.
    QSharedPointer<Ptv::Core::Extensions::IUpdater> getLatestUpdater(const QUrl& url) const;

private:
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::MVXDataControl
