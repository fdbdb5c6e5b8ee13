/*
 * Turns base64-encoded binary baker settings stored in resource options into plain named options.
 * updatePackage() gathers the resources, decodes the first baking option of each, and either
 * expands a scene set-up through writeBakingSceneOptions() or gives a produced resource the
 * identifier of its baker. The two kinds meet in a table from converter id to identifiers, from
 * which each pairing takes one entry. Produced resources that come before their scene wait in a
 * list, and what is still waiting at the end loses its option.
 */
#include "mvxdatacontrol/updaters/PackageUpdater20173.h"

#include <QLocale>
#include <QMultiHash>
#include <QSize>
#include <QStringList>

#include <vector>

#include "mvxdata/content/Option.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/io/UpdaterTools.h"
#include "mvxdatacontrol/updaters/BakerSettingsStreams.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::MVXData::Content::Option;
using Ptv::MVXData::Content::Options;

/// Converter id to the identifiers of the bakers of the last scene
/// resource; among equal ids the one inserted last is found first.
using ConverterIdentifiers = QMultiHash<QByteArray, QString>;

const char* const sceneOptionName = "BakingSceneResourceOptions";
const char* const producedOptionName = "BakingResourceOptions";

// Tells whether the settings of a converter can serve as the source of the shared mesh options.
// The id has to equal a listed one exactly, case included.
bool isFromDetailConverter(const BakerConverterInfo& info)
{
    static const char* const detailConverters[] = {
        "BakerMeshConverterGLMapBakerManager.HeightFromDetail",
        "BakerMeshConverterGLMapBakerManager.NormalFromDetail",
        "BakerMeshConverterGLMapBakerManager.ColorFromDetail",
        "BakerMeshConverterGLMapBakerManager.AOFromDetail",
        "BakerMeshConverterGLMapBakerManager.BentNormalsFromDetail",
        "BakerMeshConverterGLMapBakerManager.MaskFromDetail",
        "BakerMeshConverterGLMapBakerManager.ThicknessFromDetail",
        "BakerMeshConverterGLMapBakerManager.TextureFromDetail",
        "BakerMeshConverterGLMapBakerManager.PositionFromDetail",
        "BakerMeshConverterGLMapBakerManager.CurvatureFromDetail",
    };
    for (const char* id : detailConverters) {
        if (info.meshConverterID == id)
            return true;
    }
    return false;
}

// Shared settings are written first, each group from the first converter that does not override
// it, then one numbered block for each converter. The returned table holds one entry for each
// converter, for pairing with the produced resources.
ConverterIdentifiers writeBakingSceneOptions(Options& options, const BakingSceneOptions& converters)
{
    // Returns the first match in list order as a pointer into `converters`, valid as long as that
    // list is not changed.
    const auto find = [&converters](const std::function<bool(const BakerConverterInfo&)>& test) {
        for (const BakerConverterInfo& info : converters) {
            if (test(info))
                return &info;
        }
        // The cast gives both return statements the same pointer type, which the deduced return
        // type of the lambda requires.
        return static_cast<const BakerConverterInfo*>(nullptr);
    };

    // When all converters override their output settings, or there are none, these four options
    // are left out.
    if (const BakerConverterInfo* output
        = find([](const BakerConverterInfo& info) { return !info.overrideOutputFileParams; })) {
        PackageUpdater20173::addOption(options, QStringLiteral("bakingresourceoutputmodel/folder"), output->resourceFile);
        PackageUpdater20173::addOption(options, QStringLiteral("bakingresourceoutputmodel/nameScheme"), output->resourceName);
        PackageUpdater20173::addOption(options, QStringLiteral("bakingresourceoutputmodel/placeIntoSpecificFolder"),
                       output->inSubFolder);
        PackageUpdater20173::addOption(options, QStringLiteral("bakingresourceoutputmodel/resourceMethod"), output->resourceMethod);
    }

    // Kept outside the if because it is used twice: for the mesh options here and for two of the
    // default values further down.
    const BakerConverterInfo* detail = find(
        [](const BakerConverterInfo& info) { return isFromDetailConverter(info) && !info.overrideBakersParams; });
    if (detail) {
        // A property missing from the map yields an empty QVariant, so its option is still
        // written, as an empty text, "false" or 0.
        const QVariantMap& p = detail->properties;
        const QString prefix = QStringLiteral("bakingresourcemeshesmodel/");
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("cagepath"), p.value(QStringLiteral("CageMesh")).toString());
        // The meaning is turned round: UseCage true gives "false", and UseCage false or missing
        // gives "true".
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("distanceWith"), !p.value(QStringLiteral("UseCage")).toBool());
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("frontal"), p.value(QStringLiteral("MaxHeight")).toDouble());
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("ignoreBackface"),
                       p.value(QStringLiteral("IgnoreBackface")).toBool());
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("invertSkew"),
                       p.value(QStringLiteral("InvertSkewCorrection")).toBool());
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("matchBy"), p.value(QStringLiteral("FilterMethod")).toInt());
        const QStringList meshes = p.value(QStringLiteral("HiPolyMesh")).toStringList();
        // Entries count from 1, so two meshes give meshes/1/mesh, meshes/2/mesh and a meshes/size
        // of 2.
        for (qsizetype k = 0; k < meshes.size(); ++k)
            PackageUpdater20173::addOption(options, prefix + QStringLiteral("meshes/%1/mesh").arg(k + 1), meshes.at(k));
        // The cast picks one overload: where qsizetype is a different type from qint64, the call
        // would be ambiguous between the bool, integer and double versions.
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("meshes/size"), qint64(meshes.size()));
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("rear"), p.value(QStringLiteral("MaxDepth")).toDouble());
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("relativeToBb"),
                       p.value(QStringLiteral("RelativeScale")).toBool());
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("useSkew"), p.value(QStringLiteral("SkewCorrection")).toBool());
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("skewpath"), p.value(QStringLiteral("SkewMap")).toString());
        PackageUpdater20173::addOption(options, prefix + QStringLiteral("useLowAsHighPoly"),
                       p.value(QStringLiteral("UseLowPolyAsHighPoly")).toBool());
    }

    const QString defaults = QStringLiteral("bakingresourcedefaultvaluesmodel/");
    if (const BakerConverterInfo* common
        = find([](const BakerConverterInfo& info) { return !info.overrideParamsCommonToAllBakers; })) {
        const QVariantMap& p = common->properties;
        // Without a stored size toSize() gives an invalid QSize, and both height and width are
        // written as -1.
        const QSize size = p.value(QStringLiteral("AbstractMapBaker.OutputSize")).toSize();
        PackageUpdater20173::addOption(options, defaults + QStringLiteral("applyDiffusion"),
                       p.value(QStringLiteral("AbstractMapBaker.ApplyDiffusion")).toBool());
        PackageUpdater20173::addOption(options, defaults + QStringLiteral("dilationWidth"),
                       p.value(QStringLiteral("AbstractMapBaker.DilationWidth")).toInt());
        PackageUpdater20173::addOption(options, defaults + QStringLiteral("outputSize/height"), qint32(size.height()));
        PackageUpdater20173::addOption(options, defaults + QStringLiteral("outputSize/width"), qint32(size.width()));
        PackageUpdater20173::addOption(options, defaults + QStringLiteral("uvSet"), p.value(QStringLiteral("AbstractMapBaker.UVSet")).toInt());
    }
    // These two defaults come from the from-detail converter, not from the one that supplied the
    // common values, and are left out when there is none.
    if (detail) {
        PackageUpdater20173::addOption(options, defaults + QStringLiteral("averageNormals"),
                       detail->properties.value(QStringLiteral("SmoothNormals")).toBool());
        PackageUpdater20173::addOption(options, defaults + QStringLiteral("subsampling"),
                       detail->properties.value(QStringLiteral("SubSampling")).toInt());
    }
    // Written in any case, with a fixed text that does not depend on the converters.
    PackageUpdater20173::addOption(options, defaults + QStringLiteral("format"), QStringLiteral("Portable Network Graphics (*.png)"));

    // Properties left out of the rows of every converter. The output size has its own entries in
    // each block; AbstractMapBaker.UVSet is not listed, so it stays a row beside the uvSet
    // default.
    static const QStringList commonNames = {QStringLiteral("AbstractMapBaker.OutputSize"),
                                            QStringLiteral("AbstractMapBaker.DilationWidth"),
                                            QStringLiteral("AbstractMapBaker.ApplyDiffusion")};
    // Left out for image converters only; a vectorial converter keeps properties of these names as
    // rows.
    static const QStringList meshNames = {
        QStringLiteral("HiPolyMesh"),       QStringLiteral("UseLowPolyAsHighPoly"), QStringLiteral("MaxHeight"),
        QStringLiteral("MaxDepth"),         QStringLiteral("RelativeScale"),        QStringLiteral("UseCage"),
        QStringLiteral("CageMesh"),         QStringLiteral("IgnoreBackface"),       QStringLiteral("FilterMethod"),
        QStringLiteral("SkewCorrection"),   QStringLiteral("InvertSkewCorrection"), QStringLiteral("SkewMap")};
    ConverterIdentifiers identifiers;
    for (qsizetype i = 0; i < converters.size(); ++i) {
        const BakerConverterInfo& info = converters.at(i);
        const QString c = QStringLiteral("bakingresourcemodel/converters/%1").arg(i + 1);
        // Insertion follows list order, so among converters with the same id the last one listed
        // is handed out first.
        identifiers.insert(info.meshConverterID, info.identifier);
        PackageUpdater20173::addOption(options, c + QStringLiteral("/converterid"), QString::fromUtf8(info.meshConverterID));
        PackageUpdater20173::addOption(options, c + QStringLiteral("/format"), info.format);
        PackageUpdater20173::addOption(options, c + QStringLiteral("/identifier"), info.identifier);
        const bool vectorial = info.meshConverterID == "VectorialMeshConverter";
        const QString rows = c
            + (vectorial ? QStringLiteral("/vectorialmeshconverter/properties/")
                         : QStringLiteral("/imagemeshconverter/properties/"));
        // Counts the rows kept, so their numbers have no gaps. An image converter with
        // AbstractMapBaker.DilationWidth, MaxDepth and SubSampling gets a single row, number 1 for
        // SubSampling, and a size of 1.
        qint64 written = 0;
        for (auto it = info.properties.cbegin(); it != info.properties.cend(); ++it) {
            if (commonNames.contains(it.key()) || (!vectorial && meshNames.contains(it.key())))
                continue;
            ++written;
            PackageUpdater20173::addOption(options, rows + QString::number(written) + QStringLiteral("/id"), it.key());
            PackageUpdater20173::addOption(options, rows + QString::number(written) + QStringLiteral("/value"), it.value().toString());
        }
        PackageUpdater20173::addOption(options, rows + QStringLiteral("size"), written);
        const QSize size = info.properties.value(QStringLiteral("AbstractMapBaker.OutputSize")).toSize();
        PackageUpdater20173::addOption(options, c + QStringLiteral("/isselected"), info.isSelected);
        PackageUpdater20173::addOption(options, c + QStringLiteral("/outputSize/height"), qint32(size.height()));
        PackageUpdater20173::addOption(options, c + QStringLiteral("/outputSize/width"), qint32(size.width()));
        // Entries 1 and 4 follow the override flag of the common parameters, 2 and 3 that of the
        // baker parameters; the size below must match the number of entries.
        PackageUpdater20173::addOption(options, c + QStringLiteral("/guiProperties/1/isOverriden"), info.overrideParamsCommonToAllBakers);
        PackageUpdater20173::addOption(options, c + QStringLiteral("/guiProperties/2/isOverriden"), info.overrideBakersParams);
        PackageUpdater20173::addOption(options, c + QStringLiteral("/guiProperties/3/isOverriden"), info.overrideBakersParams);
        PackageUpdater20173::addOption(options, c + QStringLiteral("/guiProperties/4/isOverriden"), info.overrideParamsCommonToAllBakers);
        PackageUpdater20173::addOption(options, c + QStringLiteral("/guiProperties/size"), qint32(4));
    }
    // Written after the loop also for an empty list, which then gives a size of 0.
    PackageUpdater20173::addOption(options, QStringLiteral("bakingresourcemodel/converters/size"), qint64(converters.size()));
    return identifiers;
}

/// A produced resource's option waiting for the baker of its converter id.
struct PendingBakedOption
{
    // The container that holds `option`, needed to remove it if no baker turns up. Both pointers
    // refer to objects of the package and own nothing.
    Options* options;
    Option* option;
    QByteArray converterId;
};

/// Gives the option the identifier of a baker of its converter id and
/// consumes that entry; false when the map has none.
bool pairBakedOption(ConverterIdentifiers& identifiers, const PendingBakedOption& pending)
{
    // Among equal ids the latest insertion is found first: with bakers A and B inserted in that
    // order under one id, the first option paired gets B, the second A and a third finds nothing.
    const auto found = identifiers.find(pending.converterId);
    if (found == identifiers.end())
        return false;
    // The option keeps its name; its encoded value is replaced by the plain identifier. This comes
    // before the erase, which ends the life of the iterator.
    pending.option->value.setValueNoHistory(found.value().toStdString());
    identifiers.erase(found);
    return true;
}

} // namespace

PackageUpdater20173::PackageUpdater20173(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : PackageUpdater(version, options, false,
                     {"Ptv::MVXDataControl::PackageUpdater20173",
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdater20173", "Update the bakers informations"),
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdater20173",
                                        "Convert the serialized informations from binary to xml")},
                     0, AfterUrlConversion)
{
}

// Appends without looking for an option of the same name, so options stand in the order of the
// calls. The other overloads turn their value into text and end here.
void PackageUpdater20173::addOption(Options& options, const QString& name, const QString& value)
{
    auto* option = new Option();
    option->name.setValueNoHistory(name.toStdString());
    option->value.setValueNoHistory(value.toStdString());
    options.pushBackNoHistory(option);
}

// A bare string literal as value would select this overload, since pointer to bool ranks before
// the conversion to QString; texts therefore have to be passed as QString.
void PackageUpdater20173::addOption(Options& options, const QString& name, bool value)
{
    addOption(options, name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

void PackageUpdater20173::addOption(Options& options, const QString& name, qint32 value)
{
    addOption(options, name, QString::number(value));
}

void PackageUpdater20173::addOption(Options& options, const QString& name, qint64 value)
{
    addOption(options, name, QString::number(value));
}

void PackageUpdater20173::addOption(Options& options, const QString& name, double value)
{
    addOption(options, name, realOptionText(value));
}

QString PackageUpdater20173::realOptionText(double value)
{
    // Six decimals are used when they read back as the same number: 0.5 gives "0.500000". For
    // 0.1234567 they give "0.123457", which differs, so the shortest exact form "0.1234567" is
    // returned.
    const QString fixed = QString::asprintf("%f", value);
    if (fixed.toDouble() == value)
        return fixed;
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool PackageUpdater20173::updatePackage(Ptv::MVXData::Content::Package* package, const QString&,
                                        const QSharedPointer<Ptv::Core::Msg>&) const
{
    if (!package)
        return true;
    // The resources are gathered first and changed afterwards, so the walk does not run over
    // option lists that are being edited.
    std::vector<Ptv::MVXData::Content::Resource*> resources;
    UpdaterTools::Data::recForAllChildren(
        package,
        [&resources](Ptv::Data::BaseObject* object) {
            if (auto* resource = dynamic_cast<Ptv::MVXData::Content::Resource*>(object))
                resources.push_back(resource);
            return true;
        },
        UpdaterTools::Data::BeforeChildren);

    // Holds the bakers not yet paired of the scene resource decoded last; it is empty until the
    // first one is met.
    ConverterIdentifiers identifiers;
    // Produced resources met before the scene resource that lists their
    // baker wait for it, in document order.
    QList<PendingBakedOption> pending;
    for (Ptv::MVXData::Content::Resource* resource : resources) {
        Options& options = resource->options;
        auto it = options.begin();
        // Stops at the first option with either name, so at most one baking option of a resource
        // is handled.
        for (; it != options.end(); ++it) {
            const std::string& name = static_cast<Option*>(*it)->name.value();
            if (name == sceneOptionName || name == producedOptionName)
                break;
        }
        if (it == options.end())
            continue;
        auto* option = static_cast<Option*>(*it);
        // The value is decoded before the branches below, which erase or overwrite the option it
        // came from.
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(option->value.value()));
        if (option->name.value() == sceneOptionName) {
            BakingSceneOptions converters;
            // An undecodable set-up keeps its option.
            if (!BakerSettingsStreams::readBakingSceneOptions(bytes, converters))
                continue;
            // The settings now live in `converters`, so the old option can go before the new ones
            // are appended. Neither `it` nor `option` may be used after this.
            options.eraseNoHistory(it);
            // The assignment drops entries left from an earlier scene resource; later produced
            // resources pair with this scene only.
            identifiers = writeBakingSceneOptions(options, converters);
            // Waiting options are served in the order they were met. Those without a match stay in
            // the list and get another chance at the next scene resource.
            for (auto waiting = pending.begin(); waiting != pending.end();) {
                if (pairBakedOption(identifiers, *waiting))
                    waiting = pending.erase(waiting);
                else
                    ++waiting;
            }
            continue;
        }
        QString converterId;
        // An option that cannot be decoded is left as it is; as it never enters the waiting list,
        // the removal at the end does not touch it either.
        if (!BakerSettingsStreams::readBakingResourceConverterId(bytes, converterId))
            continue;
        const PendingBakedOption produced {&options, option, converterId.toUtf8()};
        // Pairs at once when the scene came first; otherwise, or when its entries for this id are
        // used up, the option has to wait.
        if (!pairBakedOption(identifiers, produced))
            pending.append(produced);
    }
    // No baker left for them: the options go.
    for (const PendingBakedOption& unpaired : std::as_const(pending)) {
        // The option is found again by its address. The loop must end right after the erase,
        // because `it` is no longer valid then.
        for (auto it = unpaired.options->begin(); it != unpaired.options->end(); ++it) {
            if (*it == unpaired.option) {
                unpaired.options->eraseNoHistory(it);
                break;
            }
        }
    }
    // Settings that could not be decoded or paired do not count as a failure; the step answers
    // true on every path.
    return true;
}

} // namespace Ptv::MVXDataControl
