/*
 * Gives the package tests updaters that behave as told, and packages to feed them as object trees,
 * XML text or files. The updaters note their update calls in mutable members, so a test can run a
 * reader and then inspect them. currentVersion ties the samples to the newest updater of the
 * program; makeSamplePackage and withCurrentVersion use it for data that needs no update.
 * UpdatersSetAside takes the updaters out of the shared component table for a while, and has to
 * read currentVersion before it does.
 */
#include "IoTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QIODevice>
#include <QRegularExpression>

#include "data/XmlDataWriter.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXData::Content;

namespace IoTest {

TestFormatUpdater::TestFormatUpdater(quint32 build, quint8 options, quint8 flags, DataVersion minimal)
    : BaseUpdater(updaterVersion(build), minimal, options)
    , m_title(QStringLiteral("format %1").arg(build))
    , m_flags(flags)
{
    // Set in the body, not the initialiser list: rewrite is declared before m_title and would be
    // initialised before the title exists. A test may replace it afterwards.
    rewrite = appendComment(m_title);
}

bool TestFormatUpdater::isApplicable(const Ptv::Core::Extensions::IDataImporter* importer) const
{
    // False for any other importer, and for null too, as the cast then answers null.
    return dynamic_cast<const Ptv::MVXDataControl::MVXImporter*>(importer) != nullptr;
}

bool TestFormatUpdater::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                               Ptv::Core::ProgressCB*) const
{
    ++calls;
    reports.append(report);
    // An emptied rewrite means success with the text left as it was.
    return rewrite ? rewrite(device, report) : true;
}

TestFormatUpdater::Rewrite TestFormatUpdater::appendComment(const QString& name)
{
    // Captures the name by value, as the function outlives the argument.
    return [name](QIODevice* device, const QSharedPointer<Ptv::Core::Msg>&) {
        QByteArray text = device->readAll();
        text += "<!--" + name.toUtf8() + "-->";
        // Back to the start, so the whole text is written over the old one; it has only grown, so
        // no old tail stays behind. With the name "format 7", "<a/>" becomes "<a/><!--format
        // 7-->". This counts on the device standing at its start when readAll is called.
        device->seek(0);
        device->write(text);
        return true;
    };
}

TestPackageUpdater::TestPackageUpdater(quint32 build, quint8 options, quint8 flags)
    : TestPackageUpdater(updaterVersion(build), options, flags)
{
}

TestPackageUpdater::TestPackageUpdater(DataVersion version, quint8 options, quint8 flags)
    : BaseUpdater(version, DataVersion(), options)
    , m_title(QStringLiteral("package %1").arg(version.build))
    , m_flags(flags)
{
}

bool TestPackageUpdater::update(Stage stage, Package* package, const QString&,
                                const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB*) const
{
    // Recorded before anything else, so that a stage told to fail still shows as called.
    stages.append(stage);
    if (log)
        log->append(QStringLiteral("%1:%2").arg(m_title).arg(int(stage)));
    // Without a package or a dependency no entry is made, so a missing key differs from an empty
    // file name. A second call in the same stage overwrites the first.
    if (package && package->dependencies.size() > 0)
        seenDependency[stage] = QString::fromStdString(package->dependencies.itemAt(0)->filename.value());
    const auto found = messages.find(stage);
    if (report && found != messages.end()) {
        for (const QString& text : found->second)
            report->addChild(text, Ptv::Core::Msg::Info);
    }
    return failStage != int(stage);
}

TestFeatureUpdater::TestFeatureUpdater(QString name, bool succeed)
    : m_name(std::move(name))
    , m_succeed(succeed)
{
}

int TestFeatureUpdater::check(const Option* option) const
{
    // The name "size" and the value "big" give the key "size:big". An option that isn't listed
    // answers 0.
    const QString key =
        QString::fromStdString(option->name.value()) + QLatin1Char(':') + QString::fromStdString(option->value.value());
    const auto found = verdicts.find(key);
    return found == verdicts.end() ? 0 : found->second;
}

bool TestFeatureUpdater::update(Package*, const QSharedPointer<Ptv::Core::Msg>& report, Ptv::Core::ProgressCB*) const
{
    ++updates;
    if (report)
        report->addChild(QStringLiteral("updated %1").arg(m_name), Ptv::Core::Msg::Info);
    return m_succeed;
}

QString currentVersion()
{
    static const QString version = [] {
        const Ptv::MVXDataControl::PackageReader reader; // makes sure the registry exists
        const auto latest = reader.getLatestUpdater(QUrl::fromLocalFile(QStringLiteral("/current/a.mvx")));
        return latest ? latest->version().toString() : QStringLiteral("0.0.0.0");
    }();
    return version;
}

QByteArray withCurrentVersion(const QByteArray& text)
{
    // Matches up to the closing quote of v, so the rest of the tag stays; \1 puts back which of
    // the two elements it was. A missing element is not added.
    static const QRegularExpression versions(QStringLiteral("<(formatVersion|updaterVersion) v=\"[^\"]*\""));
    return QString::fromUtf8(text)
        .replace(versions, QStringLiteral("<\\1 v=\"%1\"").arg(currentVersion()))
        .toUtf8();
}

namespace {

bool isUpdater(const QSharedPointer<QObject>& component)
{
    return dynamic_cast<Ptv::Core::Extensions::IUpdater*>(component.get()) != nullptr;
}

} // namespace

UpdatersSetAside::UpdatersSetAside()
{
    // Were the first call to come while the updaters are out, it would miss them and keep that
    // answer for the whole process.
    currentVersion(); // read while the updaters are there
    auto* record = Ptv::Core::ComponentsTable::instance();
    const auto all = Ptv::Core::ComponentsTable::getComponents<QObject>(record);
    qsizetype first = 0;
    while (first < all.size() && !isUpdater(all.at(first)))
        ++first;
    // With a table of A, U1, U2, R, where U1 and U2 are updaters, the tail is U1, U2, R and the
    // table is left with A, R. With no updater the tail is empty and nothing moves. The shared
    // pointers keep the updaters alive while they are out.
    m_tail = all.mid(first);
    for (const auto& component : std::as_const(m_tail))
        Ptv::Core::ComponentsTable::removeComponent(record, component);
    for (const auto& component : std::as_const(m_tail)) {
        if (!isUpdater(component))
            Ptv::Core::ComponentsTable::addShared(record, component);
    }
}

UpdatersSetAside::~UpdatersSetAside()
{
    auto* record = Ptv::Core::ComponentsTable::instance();
    // R has to come out first, or it would stand before the returning updaters. Adding the whole
    // tail then gives A, U1, U2, R again.
    for (const auto& component : std::as_const(m_tail)) {
        if (!isUpdater(component))
            Ptv::Core::ComponentsTable::removeComponent(record, component);
    }
    for (const auto& component : std::as_const(m_tail))
        Ptv::Core::ComponentsTable::addShared(record, component);
}

// The graph is allocated here, and the caller must hand it on to an owner, as makeSamplePackage
// does. The uids are fixed, so two graphs made here share them; 2 outputs get 200 and 201.
Graph* makeFilterGraph(const std::string& identifier, const std::string& filter, int outputs)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory(identifier);
    graph->uid.setValueNoHistory(100);
    auto* node = new CompNode();
    node->uid.setValueNoHistory(101);
    auto* implementation = new CompFilter();
    implementation->filter.setValueNoHistory(filter);
    node->compImplementation.setNoHistory(implementation);
    for (int i = 0; i < outputs; ++i) {
        auto* output = new CompOutput();
        output->uid.setValueNoHistory(200 + unsigned(i));
        node->compOutputs.pushBackNoHistory(output);
    }
    graph->compNodes.pushBackNoHistory(node);
    return graph;
}

std::unique_ptr<Package> makeSamplePackage(const QString& resourcePath, const QString& dependencyPath)
{
    auto package = std::make_unique<Package>();
    package->identifier.setValueNoHistory("sample");
    package->desc.setValueNoHistory("A sample package with <markup> & \"quotes\", ünïcode");
    package->formatVersion.setValueNoHistory(currentVersion().toStdString());
    package->updaterVersion.setValueNoHistory(currentVersion().toStdString());
    package->fileUID.setValueNoHistory("{2f7c0c1e-0000-4000-8000-000000000001}");
    package->versionUID.setValueNoHistory(3);

    // Comes first, so it is the dependency that TestPackageUpdater notes for an unchanged sample.
    auto* self = new Dependency();
    self->filename.setValueNoHistory("?himself");
    self->uid.setValueNoHistory(1);
    self->type.setValueNoHistory("package");
    package->dependencies.pushBackNoHistory(self);
    if (!dependencyPath.isEmpty()) {
        auto* other = new Dependency();
        other->filename.setValueNoHistory(dependencyPath.toStdString());
        other->uid.setValueNoHistory(7);
        other->type.setValueNoHistory("package");
        package->dependencies.pushBackNoHistory(other);
    }

    Graph* main = makeFilterGraph("main", "blend", 1);
    auto* instanceNode = new CompNode();
    instanceNode->uid.setValueNoHistory(102);
    auto* instance = new CompInstance();
    // 7 is the uid given to the other dependency above; the two must change together.
    instance->path.setValueNoHistory("pkg:///other?dependency=7");
    instanceNode->compImplementation.setNoHistory(instance);
    main->compNodes.pushBackNoHistory(instanceNode);
    package->content.pushBackNoHistory(main);

    auto* folder = new Group();
    folder->identifier.setValueNoHistory("folder");
    folder->uid.setValueNoHistory(300);
    folder->content.pushBackNoHistory(makeFilterGraph("inner", "uniform", 2));
    package->content.pushBackNoHistory(folder);

    if (!resourcePath.isEmpty()) {
        auto* linked = new Resource();
        linked->identifier.setValueNoHistory("linked");
        linked->uid.setValueNoHistory(400);
        linked->type.setValueNoHistory("bitmap");
        linked->format.setValueNoHistory("PNG");
        linked->filepath.setValueNoHistory(resourcePath.toStdString());
        package->content.pushBackNoHistory(linked);

        auto* copied = new Resource();
        copied->identifier.setValueNoHistory("copied");
        copied->uid.setValueNoHistory(401);
        copied->type.setValueNoHistory("bitmap");
        copied->format.setValueNoHistory("PNG");
        copied->filepath.setValueNoHistory(resourcePath.toStdString());
        // This resource holds the path twice, in filepath and in its source, where the linked one
        // holds it once.
        auto* copy = new ExternalCopy();
        copy->filename.setValueNoHistory(resourcePath.toStdString());
        copied->source.setNoHistory(copy);
        package->content.pushBackNoHistory(copied);
    }
    return package;
}

QByteArray serialise(const Package& package)
{
    QByteArray bytes;
    Ptv::Data::XmlDataWriter writer(&bytes);
    writer.writeDocument(&package);
    return bytes;
}

QByteArray packageText(const QString& formatVersion, const QString& updaterVersion, const QByteArray& body)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><identifier v=\"p\"/>";
    if (!formatVersion.isEmpty())
        text += "<formatVersion v=\"" + formatVersion.toUtf8() + "\"/>";
    if (!updaterVersion.isEmpty())
        text += "<updaterVersion v=\"" + updaterVersion.toUtf8() + "\"/>";
    text += "<fileUID v=\"{0}\"/><versionUID v=\"0\"/>";
    // A body replaces both elements, so it must bring its own dependencies and content where a
    // test needs them. It goes in unescaped, as the versions do.
    if (body.isEmpty())
        text += "<dependencies/><content/>";
    else
        text += body;
    text += "</package>";
    return text;
}

QUrl writePackageFile(const QString& folder, const QString& name, const QByteArray& text)
{
    const QString path = QDir(folder).absoluteFilePath(name);
    TestSupport::writeFile(path, text);
    return QUrl::fromLocalFile(path);
}

QStringList childTexts(const QSharedPointer<Ptv::Core::Msg>& report)
{
    QStringList texts;
    // Children of children are not visited, and the report must not be null.
    for (const auto& child : report->children())
        texts.append(child->text());
    return texts;
}

} // namespace IoTest
