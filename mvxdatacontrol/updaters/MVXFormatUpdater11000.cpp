/*
 * Swaps dependencies on listed packages for one new dependency per target package and rewrites the
 * instance paths to name the new uid. update passes the document through runDomUpdate to
 * splitLibraryDependencies, which works in two passes: the first checks and collects without
 * touching the document, the second changes it. The tables decide what is collected, so with empty
 * tables the checks and their warnings still happen but no change follows.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater11000.h"

#include <QSet>

#include "core/Msg.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

// The constructor repeats this name as a literal because lupdate reads QT_TRANSLATE_NOOP from the
// source text; both must agree or the translations are not found.
const char* const context11000 = "Zel::Core::MVXFormatUpdater11000";

/// An instance whose graph moved: its "value" element and new path.
struct MovedInstance
{
    // Kept from the first pass so that the second can write the new path without searching again.
    UpdaterElement value;
    QString path;
};

} // namespace

MVXFormatUpdater11000::MVXFormatUpdater11000(const Ptv::Core::Extensions::DataVersion& version,
                                             const Ptv::Core::Extensions::DataVersion& minimalVersion, quint8 options)
    : MVXFormatUpdater(
        version, minimalVersion, options, false,
        {context11000, nullptr, QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater11000", "Texture Exporter"),
         QT_TRANSLATE_NOOP("Zel::Core::MVXFormatUpdater11000", "Export Vessium 3D Fablon file to image file")},
        0)
    , m_tables(shippedTables())
{
}

MVXFormatUpdater11000::Tables MVXFormatUpdater11000::shippedTables()
{
    return {};
}

bool MVXFormatUpdater11000::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                   Ptv::Core::ProgressCB* progress) const
{
    return UpdaterTools::runDomUpdate(device, report, progress, legacyFrameOfVersion(UpdaterTools::DomUpdateVariant::A),
                                      [this](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& msg) {
                                          return splitLibraryDependencies(document, msg);
                                      });
}

bool MVXFormatUpdater11000::splitLibraryDependencies(UpdaterDocument& document,
                                                     const QSharedPointer<Ptv::Core::Msg>& report) const
{
    using FormatUpdaterDom::getValue;
    const UpdaterElement package = document.firstChildElement(QStringLiteral("package"));
    UpdaterElement dependencies = package.firstChildElement(QStringLiteral("dependencies"));
    // A package without a dependencies element is left alone without a warning, unlike the
    // malformed cases below.
    if (dependencies.isNull())
        return false;

    // Everything is checked before anything changes: a malformed file is
    // left as it was instead of half converted.
    auto leaveUnchanged = [&report](const QString& reason) {
        // The report may be null; the outcome is the same, just without the warning.
        if (report) {
            report->addChild(translate(context11000, "Library dependencies left unchanged: %1").arg(reason),
                             Ptv::Core::Msg::Warning);
        }
        return false;
    };
    // Removal waits for the second pass: it would disturb the sibling walk below, and a later
    // malformed entry could no longer leave the file as it was.
    QList<UpdaterElement> deprecated;
    QSet<quint32> uidsInUse;
    for (UpdaterElement dependency = dependencies.firstChildElement(); !dependency.isNull();
         dependency = dependency.nextSiblingElement()) {
        const UpdaterElement fileName = dependency.firstChildElement(QStringLiteral("filename"));
        const QString name = getValue(fileName);
        if (name.isEmpty())
            return leaveUnchanged(translate(context11000, "a dependency has no file name"));
        // A deprecated dependency needs no valid uid, as it goes away. Its uid is not recorded as
        // used either.
        if (m_tables.deprecatedDependencies.contains(name)) {
            deprecated.append(dependency);
            continue;
        }
        bool ok = false;
        // The uid must be a decimal number that fits 32 bits: a missing element, "-1" and
        // "4294967296" all end the update.
        const quint32 uid = getValue(dependency.firstChildElement(QStringLiteral("uid"))).toUInt(&ok, 10);
        if (!ok)
            return leaveUnchanged(translate(context11000, "the dependency \"%1\" has no valid uid").arg(name));
        uidsInUse.insert(uid);
    }

    static const QString dependencyQuery = QStringLiteral("?dependency=");
    // QMap sorts by key, so the new dependencies are appended in order of file name, whatever the
    // order of the instances.
    QMap<QString, QList<MovedInstance>> groups;
    const QList<UpdaterElement> instances = document.elementsByTagName(QStringLiteral("compInstance"));
    for (const UpdaterElement& instance : instances) {
        const UpdaterElement value
            = instance.firstChildElement(QStringLiteral("path")).firstChildElement(QStringLiteral("value"));
        QString url = getValue(value);
        // This holds for every compInstance, including those whose graph did not move.
        if (url.isEmpty())
            return leaveUnchanged(translate(context11000, "an instance has no path"));
        const qsizetype query = url.indexOf(dependencyQuery);
        if (query >= 0)
            url.truncate(query);
        const auto moved = m_tables.libraryGraphs.constFind(url);
        // A group comes into being with its first instance, so no dependency is added that nothing
        // refers to.
        if (moved != m_tables.libraryGraphs.cend())
            groups[moved->dependency].append({value, moved->path});
    }

    // From here on nothing returns early, so the checks above must cover whatever could make the
    // file unfit for conversion.
    for (const UpdaterElement& dependency : std::as_const(deprecated)) {
        if (report) {
            report->addChild(translate(context11000, "Remove deprecated dependency: \"%1\"")
                                 .arg(getValue(dependency.firstChildElement(QStringLiteral("filename")))),
                             Ptv::Core::Msg::Info);
        }
        dependencies.removeChild(dependency);
    }
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        UpdaterElement dependency = dependencies.appendElement(QStringLiteral("dependency"));
        // The callback answers true for a uid that a remaining or newly added dependency holds.
        const quint32 uid = Ptv::MVXData::UidGenerator::draw(
            [&uidsInUse](std::uint32_t candidate) { return uidsInUse.contains(candidate); });
        // Recorded at once, so that the callback also reports it as taken when the next group
        // draws.
        uidsInUse.insert(uid);
        const QString uidText = QString::number(uid);
        FormatUpdaterDom::appendValueElement(dependency, QStringLiteral("filename"), group.key());
        FormatUpdaterDom::appendValueElement(dependency, QStringLiteral("uid"), uidText);
        FormatUpdaterDom::appendValueElement(dependency, QStringLiteral("type"), QStringLiteral("package"));
        FormatUpdaterDom::appendValueElement(dependency, QStringLiteral("fileUID"), QStringLiteral("0"));
        FormatUpdaterDom::appendValueElement(dependency, QStringLiteral("versionUID"), QStringLiteral("0"));
        QSharedPointer<Ptv::Core::Msg> groupMessage;
        if (report) {
            groupMessage = report->addChild(translate(context11000, "Create new dependency: \"%1\"").arg(group.key()),
                                            Ptv::Core::Msg::Info);
        }
        for (const MovedInstance& instance : group.value()) {
            // Read before the attribute is overwritten, since the message below shows the old
            // path.
            const QString previous = getValue(instance.value);
            const QString path = instance.path + dependencyQuery + uidText;
            setValueAttribute(instance.value, path);
            if (groupMessage) {
                groupMessage->addChild(
                    translate(context11000, "Change instance path from \"%1\" to \"%2\"").arg(previous, path),
                    Ptv::Core::Msg::Info);
            }
        }
    }
    // Removing a dependency counts as a change even when no instance moved.
    return !deprecated.isEmpty() || !groups.isEmpty();
}

} // namespace Ptv::MVXDataControl
