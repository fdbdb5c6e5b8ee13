/*
 * Maps each resource kind to its import and export formats. The constructor fills both maps from
 * the image codecs, the fixed font and SVG entries and an optional scene service; later
 * registrations append to them. Lookups by kind share one collecting function, and a reverse
 * search finds the kind of a format. The static image helpers bypass the maps and ask the codec
 * registry at each call. Access goes through an instance function that falls back to a second
 * registry, held here, when the singleton has none.
 */
#include "core/ResourceFormats.h"

#include "core/ComponentsTable.h"
#include "core/ISceneFormats.h"

#include "image/codec/FileTextureLoader.h"
#include "image/codec/SurfaceCodecManager.h"

#include <QCoreApplication>

#include <mutex>

namespace Ptv::MVXDataControl {

namespace {

// Registry built again after the process-wide one was destroyed, and the
// lock that makes it once and whole when several threads ask first.
std::unique_ptr<ResourceFormats>& rebuilt()
{
    static std::unique_ptr<ResourceFormats> registry;
    return registry;
}

// A local static is initialised once even when several threads call first, so the lock exists
// before anything it guards.
std::mutex& rebuiltMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString translated(const char* text)
{
    // Looked up under the context "QObject", which the translation files must use for these texts.
    // The font and SVG names are translated while the registry is built, so a language installed
    // later does not change them.
    return QCoreApplication::translate("QObject", text);
}

} // namespace

ResourceFormats::ResourceFormats()
{
    // A snapshot: this class does not refresh the "bitmap" lists later, while the static image
    // helpers query the codecs anew.
    importFormatMap["bitmap"] = imageFormats(Readable);
    exportFormatMap["bitmap"] = imageFormats(Writable);

    const FormatList fonts{Format(translated("TrueType Font"), {QStringLiteral("ttf")}),
                           Format(translated("OpenType Font"), {QStringLiteral("otf")})};
    registerFormats("font", fonts);
    registerExportFormats("font", fonts);

    const FormatList svg{Format(translated("SVG"), {QStringLiteral("svg")})};
    registerFormats("svg", svg);
    registerExportFormats("svg", svg);

    // The scene formats come from the scene loader service, when one is
    // registered and reports any; otherwise there is no "scene" kind.
    if (const auto scenes = Ptv::Core::ComponentsTable::getComponent<Ptv::Core::ISceneFormats>()) {
        // Asked during construction only, so a scene service registered afterwards does not add
        // its formats by itself.
        const FormatList formats = scenes->sceneFormats();
        if (!formats.isEmpty()) {
            registerFormats("scene", formats);
            registerExportFormats("scene", formats);
        }
    }
}

ResourceFormats::~ResourceFormats() = default;

ResourceFormats* ResourceFormats::instance()
{
    if (ResourceFormats* live = Singleton::instance())
        return live;
    // Held over both the test and the creation, so that two threads finding no registry do not
    // each build one. The static pointer keeps ownership; callers must not delete the result or
    // use it after a destroy.
    const std::lock_guard<std::mutex> lock(rebuiltMutex());
    std::unique_ptr<ResourceFormats>& again = rebuilt();
    if (!again)
        again = std::make_unique<ResourceFormats>();
    return again.get();
}

void ResourceFormats::destroy()
{
    // Either registry may be the one in use, so both are dropped; resetting an empty pointer does
    // nothing.
    Singleton::destroy();
    const std::lock_guard<std::mutex> lock(rebuiltMutex());
    rebuilt().reset();
}

void ResourceFormats::registerFormats(const std::string& kind, const FormatList& formats)
{
    // The subscript creates a missing kind with an empty list. Nothing is filtered, so formats
    // registered twice are listed twice.
    importFormatMap[kind].append(formats);
}

void ResourceFormats::registerExportFormats(const std::string& kind, const FormatList& formats)
{
    exportFormatMap[kind].append(formats);
}

ResourceFormats::FormatList ResourceFormats::collect(const KindMap& map, const std::string& kind)
{
    if (!kind.empty()) {
        // A find rather than a subscript, since the map is const and asking for an unknown kind
        // must not create it.
        const auto found = map.find(kind);
        return found == map.end() ? FormatList() : found->second;
    }
    FormatList all;
    // The map is sorted by key, so the built-in kinds come as "bitmap", "font", "scene", "svg",
    // whatever the order of registration.
    for (const auto& [name, list] : map)
        all.append(list);
    return all;
}

ResourceFormats::FormatList ResourceFormats::formats(const std::string& kind) const
{
    return collect(importFormatMap, kind);
}

ResourceFormats::FormatList ResourceFormats::exportFormats(const std::string& kind) const
{
    return collect(exportFormatMap, kind);
}

std::string ResourceFormats::kindOf(const Format& format) const
{
    // All import kinds are searched before any export kind, each map in key order. When two import
    // kinds share the extension, the alphabetically first one wins.
    for (const KindMap* map : {&importFormatMap, &exportFormatMap}) {
        for (const auto& [kind, list] : *map) {
            for (const Format& candidate : list) {
                if (candidate.matches(format))
                    return kind;
            }
        }
    }
    return {};
}

ResourceFormats::FormatList ResourceFormats::imageFormats(int capabilities)
{
    using Ptv::Image::Codec::SurfaceCodecManager;
    const SurfaceCodecManager& codecs = SurfaceCodecManager::instance();

    Ptv::Image::Codec::FormatList pairs;
    if (capabilities & Readable)
        pairs.append(codecs.readableFormats());
    if (capabilities & Writable)
        pairs.append(codecs.writableFormats());

    // Extensions grouped by description, descriptions in ascending order.
    QMap<QString, QStringList> byDescription;
    // Codecs report one pair per extension; those with the same description merge. The pairs (jpg,
    // JPEG) and (jpeg, JPEG) give one format "JPEG" with both extensions, in the order reported.
    for (const auto& [extension, description] : std::as_const(pairs))
        byDescription[description].append(extension);

    FormatList result;
    for (auto it = byDescription.cbegin(); it != byDescription.cend(); ++it)
        result.append(Format(it.key(), it.value()));
    return result;
}

QStringList ResourceFormats::imageReadLabels()
{
    QStringList labels;
    // Both arguments go into one call, which replaces the markers in a single pass, so a "%2"
    // inside a format name stays as it is.
    for (const Format& format : imageFormats(Readable))
        labels.append(QStringLiteral("%1 (%2)").arg(format.name, format.extensions.join(QLatin1Char(' '))));
    return labels;
}

QStringList ResourceFormats::imageWriteFilters()
{
    QStringList filters;
    for (const Format& format : imageFormats(Writable))
        filters.append(format.filterString());
    return filters;
}

ResourceFormats::Format ResourceFormats::defaultImageWriteFormat()
{
    for (const Format& format : imageFormats(Writable)) {
        // The comparison is case-sensitive, so an extension reported as "PNG" does not match.
        if (format.extensions.contains(QStringLiteral("png")))
            return format;
    }
    return {};
}

bool ResourceFormats::canLoadImage(const QString& path)
{
    return Ptv::Image::Codec::FileTextureLoader::canLoad(path);
}

std::shared_ptr<Ptv::Surfaces::Surface> ResourceFormats::loadImage(const QString& path)
{
    return Ptv::Image::Codec::FileTextureLoader::load(path);
}

} // namespace Ptv::MVXDataControl
