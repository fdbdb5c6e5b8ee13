#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QStringList>

#include "mvxdatacontrol/updaters/MVXFormatUpdater.h"

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// Format updater 1.1.0.11000: the graphs of the former combined library
/// packages moved into one package each. It removes the dependencies on the
/// combined packages, points every instance of a moved graph at the graph's
/// new package and adds one dependency, with a fresh uid, per new package.
///
/// Which packages and graphs moved where is given by its tables; the tables
/// shipped with the program hold no rows, so out of the box it changes no
/// dependency and no instance (see README). Tests give their own.
class MVXFormatUpdater11000 : public MVXFormatUpdater
{
public:
    /// Where a graph of a combined library went.
    struct LibraryGraph
    {
        /// The new instance path, "pkg://" followed by the graph identifier.
        QString path;
        /// The new package, "mvx://" followed by its file name.
        QString dependency;
    };

    struct Tables
    {
        /// File names of the combined library packages ("mvx://*.mvx").
        QStringList deprecatedDependencies;
        /// Old instance URL (without "?dependency=") to its new place.
        QMap<QString, LibraryGraph> libraryGraphs;
    };

    MVXFormatUpdater11000(const Ptv::Core::Extensions::DataVersion& version,
                          const Ptv::Core::Extensions::DataVersion& minimalVersion, quint8 options);

    /// The rows the program ships: none are known.
    static Tables shippedTables();
    const Tables& tables() const { return m_tables; }
    void setTables(const Tables& tables) { m_tables = tables; }

    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// The work step. All or nothing: when a dependency or an instance is
    /// malformed, nothing changes and a warning says why. True when it
    /// changed the document.
    bool splitLibraryDependencies(UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& report) const;

private:
    Tables m_tables;
};

} // namespace Ptv::MVXDataControl
