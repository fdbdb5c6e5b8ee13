// Test doubles and sample packages of the package reading and writing tests.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

#include "core/ComponentsTable.h"
#include "core/RegisteredComponents.h"
#include "core/Msg.h"
#include "mvxdatacontrol/io/IDataFormatUpdater.h"
#include "mvxdatacontrol/io/IFeatureUpdater.h"
#include "mvxdatacontrol/io/IPackageUpdater.h"
#include "mvxdatacontrol/updaters/BaseUpdater.h"

namespace Ptv::MVXData::Content {
class Graph;
class Package;
} // namespace Ptv::MVXData::Content

namespace IoTest {

using Ptv::Core::Extensions::DataVersion;

/// 1.1.0.N.
inline DataVersion updaterVersion(quint32 build)
{
    return DataVersion(1, 1, 0, build);
}

/// A format updater whose rewrite is a given function of the whole text;
/// it applies to package files only and records its calls.
class TestFormatUpdater : public Ptv::MVXDataControl::BaseUpdater<Ptv::Core::Extensions::IDataFormatUpdater>
{
public:
    using Rewrite = std::function<bool(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report)>;

    TestFormatUpdater(quint32 build, quint8 options = 0, quint8 flags = 0, DataVersion minimal = {});

    QString title() const override { return m_title; }
    QString description() const override { return m_title; }
    quint8 flags() const override { return m_flags; }
    bool isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const override;
    bool update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    /// Appends an XML comment naming the updater to the text.
    static Rewrite appendComment(const QString& name);

    Rewrite rewrite;
    QString m_title;
    quint8 m_flags = 0;
    mutable int calls = 0;
    mutable QList<QSharedPointer<Ptv::Core::Msg>> reports;
};

/// A package updater that reports and fails as told, per stage.
class TestPackageUpdater : public Ptv::MVXDataControl::BaseUpdater<Ptv::MVXDataControl::IPackageUpdater>
{
public:
    TestPackageUpdater(quint32 build, quint8 options = 0, quint8 flags = 0);
    TestPackageUpdater(DataVersion version, quint8 options, quint8 flags);

    QString title() const override { return m_title; }
    QString description() const override { return m_title; }
    quint8 flags() const override { return m_flags; }
    bool update(Stage stage, Ptv::MVXData::Content::Package* package, const QString& url,
                const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB* progress) const override;

    QString m_title;
    quint8 m_flags = 0;
    /// Messages to report in each stage.
    std::map<int, QStringList> messages;
    /// The stage in which it fails, -1 for none.
    int failStage = -1;
    /// What it sees of the package: the first dependency's file name, per
    /// stage.
    mutable std::map<int, QString> seenDependency;
    mutable QList<int> stages;
    /// Shared call log: "<title>:<stage>".
    QStringList* log = nullptr;
};

/// A feature updater answering fixed verdicts by feature name.
class TestFeatureUpdater : public QObject, public Ptv::MVXDataControl::IFeatureUpdater
{
public:
    explicit TestFeatureUpdater(QString name, bool succeed = true);

    QString name() const override { return m_name; }
    int check(const Ptv::MVXData::Content::Option* option) const override;
    bool update(Ptv::MVXData::Content::Package* package, const QSharedPointer<Ptv::Core::Msg>& report,
                Ptv::Core::ProgressCB* progress) const override;

    QString m_name;
    bool m_succeed = true;
    /// Verdict by the option's "name:value".
    std::map<QString, int> verdicts;
    mutable int updates = 0;
};

/// Registers components in the process-wide table and takes them out again
/// when it goes.
using Registration = Ptv::Core::RegisteredComponents;

/// The version of files that need no update: that of the newest updater
/// the program registers (format and updater version alike). Read once, on
/// the first call.
QString currentVersion();

/// The package text with the current version in its "formatVersion" and
/// "updaterVersion" elements: read as a package that needs no update.
QByteArray withCurrentVersion(const QByteArray& text);

/// Takes the program's updaters out of the component table while it lives
/// (the registry stays), then puts everything back in its order, so that
/// tests of the reader's mechanics see only the updaters they register.
class UpdatersSetAside
{
public:
    UpdatersSetAside();
    ~UpdatersSetAside();
    UpdatersSetAside(const UpdatersSetAside&) = delete;
    UpdatersSetAside& operator=(const UpdatersSetAside&) = delete;

private:
    /// Every component from the first updater on, in table order.
    QList<QSharedPointer<QObject>> m_tail;
};

/// A sample package: a compositing graph with a filter node and an
/// instance node, a folder with a second graph, a resource and a copied
/// resource, and dependencies, every file reference holding the path given
/// (or, when empty, nothing).
std::unique_ptr<Ptv::MVXData::Content::Package> makeSamplePackage(const QString& resourcePath,
                                                                  const QString& dependencyPath);

/// A compositing graph holding one filter node of the given filter with
/// `outputs` outputs.
Ptv::MVXData::Content::Graph* makeFilterGraph(const std::string& identifier, const std::string& filter, int outputs);

/// The package serialised without converters (the comparison form of trees).
QByteArray serialise(const Ptv::MVXData::Content::Package& package);

/// The XML text of a package file with the given versions and body (the
/// elements after the header); versions left empty are left out.
QByteArray packageText(const QString& formatVersion, const QString& updaterVersion, const QByteArray& body = {});

/// Writes the text to a file in the folder; answers its file URL.
QUrl writePackageFile(const QString& folder, const QString& name, const QByteArray& text);

/// Texts of the report's direct children.
QStringList childTexts(const QSharedPointer<Ptv::Core::Msg>& report);

} // namespace IoTest
