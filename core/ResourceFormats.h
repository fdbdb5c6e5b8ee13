#pragma once

#include "core/FileFilter.h"
#include "core/Singleton.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>

namespace Ptv::Surfaces {
class Surface;
}

namespace Ptv::MVXDataControl {

/// Process-wide registry of the file formats package resources can be made
/// from (import) and written to (export), per resource kind ("bitmap",
/// "font", "svg", "scene" and kinds registered later), with a few image
/// format helpers over the image codec registry.
class ResourceFormats : public Ptv::Core::Singleton<ResourceFormats>
{
public:
    using Format = Ptv::Core::FileFilter::Format;
    using FormatList = QList<Format>;

    /// Capabilities of `imageFormats`.
    enum ImageCapability : int {
        Readable = 1,
        Writable = 2,
    };

    /// Fills the built-in kinds.
    ResourceFormats();
    ~ResourceFormats() override;

    /// The live registry. After `destroy` a fresh registry (built-in kinds
    /// only) is built on the next request instead of answering null.
    static ResourceFormats* instance();
    /// Deletes the live registry.
    static void destroy();

    /// Appends import formats to a kind (created when new).
    void registerFormats(const std::string& kind, const FormatList& formats);
    /// Appends export formats to a kind (created when new).
    void registerExportFormats(const std::string& kind, const FormatList& formats);
    /// The import formats of a kind; every kind's, in kind order, for an
    /// empty kind; none for an unknown kind.
    FormatList formats(const std::string& kind) const;
    /// The same over the export formats.
    FormatList exportFormats(const std::string& kind) const;
    /// The first kind whose import (then export) formats share an extension
    /// with the format, ignoring case; empty when none does.
    std::string kindOf(const Format& format) const;

    /// The image formats of the codec registry, one per description in
    /// description order (capabilities: 1 readable, 2 writable, 3 both).
    static FormatList imageFormats(int capabilities);
    /// "Name (ext1 ext2)" of each readable image format.
    static QStringList imageReadLabels();
    /// Dialog filter entry of each writable image format.
    static QStringList imageWriteFilters();
    /// The first writable image format with the extension "png"; an empty
    /// format when there is none.
    static Format defaultImageWriteFormat();
    /// Whether a registered codec accepts the file.
    static bool canLoadImage(const QString& path);
    /// The decoded image, null on failure.
    static std::shared_ptr<Ptv::Surfaces::Surface> loadImage(const QString& path);

private:
    using KindMap = std::map<std::string, FormatList>;

    static FormatList collect(const KindMap& map, const std::string& kind);

    KindMap importFormatMap;
    KindMap exportFormatMap;
};

} // namespace Ptv::MVXDataControl
