#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::Core {
struct UVTileCoordinate;
}

namespace Ptv::MVXData::Content {
class Resource;
}

namespace Ptv::MVXDataControl {

class AttributesController;
class Resolver;
class TreeController;

/// The controller object of a package resource, attached to it on demand
/// and owned by it: read access to the resource's settings and to where its
/// bytes are, one shared resolver of those bytes per UDIM tile, the
/// undoable edits of the settings, and the signals that tell users when the
/// resource's content or cooking settings changed. One per resource.
///
/// Resolvers live while someone holds their handle. The listener itself
/// holds the tiles in use: the one resolver of a path without variables for
/// as long as the path has none, and for a path with variables the tiles a
/// registered `UVTileUsageRecorder` reports in use. So `contentChanged`
/// follows every resource without variables, whoever else reads it.
class ResourceListener : public QObject, public Ptv::Data::ListenerDeaf
{
    Q_OBJECT

public:
    using ResourceBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>;
    /// A shared handle with one slot holding a resolver. The listener may
    /// empty the slot (destroying the resolver) while others hold the
    /// handle: they then see an empty slot, never a dangling resolver.
    using ResolverHandle = std::shared_ptr<std::unique_ptr<Resolver>>;

    /// Where the bytes of a resource are.
    enum SourceKind : int {
        /// No source: the resource's own file path names the file.
        NoSource = 0,
        /// A copy of the file, named by the source's file name.
        LinkedFile = 1,
        /// The bytes are stored in the package.
        Embedded = 2,
    };

    /// The resource's listener, attached first when it has none; null for an
    /// empty box or a resource outside the live data tree.
    static ResourceListener* getOrCreate(const ResourceBox& resource);
    /// The source kind of the boxed resource (`NoSource` for an empty box).
    static SourceKind getSourceKindFromBox(const ResourceBox& resource);

    ~ResourceListener() override;
    ResourceListener(const ResourceListener&) = delete;
    ResourceListener& operator=(const ResourceListener&) = delete;

    // ---- Settings (read from the live resource) -----------------------------

    const ResourceBox& getResource() const { return m_resource; }
    QString getIdentifier() const;
    std::uint32_t getUid() const;
    const std::string& getResourceType() const;
    QString getFormat() const;
    const std::string& getColorSpace() const;
    /// The cooked format (a bitmap format code).
    std::uint32_t getCookedFormat() const;
    float getCookedQuality() const;
    bool isPremultipliedAlpha() const;
    SourceKind getSourceKind() const;
    /// True for a copied or embedded resource.
    bool hasSource() const { return getSourceKind() != NoSource; }
    /// The copy's file name for a copied resource, else the resource's own
    /// file path (also for an embedded one).
    QString getFilePath() const;
    /// Whether the file path holds a variable ("$(").
    bool hasPathVariables() const;
    /// The controller of the resource's metadata tree.
    TreeController& getTreeController() const;
    /// The controller of the resource's descriptive attributes.
    AttributesController& getAttributesController() const;

    // ---- Files --------------------------------------------------------------

    /// The UDIM tiles whose files exist for the file path.
    QList<Ptv::Core::UVTileCoordinate> findTileFiles() const;
    /// The file paths of those tiles, in the same order.
    QStringList getTileFilePaths() const;
    /// Whether the resource's file exists: with path variables, at least one
    /// tile file; without, the file itself. False for embedded bytes.
    bool checkLinkedFiles() const;

    // ---- Resolvers ------------------------------------------------------------

    /// The resolver of the tile's bytes (a `ResourceResolver`), shared by
    /// every user of the tile and created on first demand; a path without
    /// variables has one resolver for every tile. Never empty.
    ResolverHandle getResolver(const Ptv::Core::UVTileCoordinate& tile);
    /// Reloads every live resolver; true when all of them got bytes (also
    /// when there is none).
    bool reloadResolvers();

    // ---- Edits (each one undoable step) ---------------------------------------

    /// "Relocate": a resource without source takes the path as its
    /// "filepath" and the path's suffix as its "format"; a linked resource
    /// takes it as its copy's file name; an embedded one is left as it is.
    void relocate(const QString& path);
    /// "modify color space".
    void setColorSpace(const std::string& colorSpace);
    /// "Modify cooked format".
    void setCookedFormat(std::uint32_t format);
    /// "modify cooked quality".
    void setCookedQuality(float quality);
    /// "modify alpha premult".
    void setPremultipliedAlpha(bool premultiplied);

Q_SIGNALS:
    /// The resolved content of a tile in use changed: of the one resolver
    /// of a path without variables, of the tiles a recorder reports in use
    /// otherwise.
    void contentChanged();
    /// The cooked format or the cooked quality changed.
    void cookingAttributeChanged();

private:
    struct Impl;

    explicit ResourceListener(Ptv::MVXData::Content::Resource* resource);
    /// Puts the tiles in use into use, once the listener is attached.
    void followTilesInUse();
    /// Takes the one resolver of a path without variables into use, or out.
    void holdNoTileResolver(bool hold);
    /// The file path, the linked file name or the source changed: every live
    /// resolver drops its bytes, tells its users and watches anew.
    void onSourceChanged();
    /// A tile came into use (recorder) or its resolver was made.
    void onTileUsed(const Ptv::Core::UVTileCoordinate& tile);
    void onTileUnused(const Ptv::Core::UVTileCoordinate& tile);

    ResourceBox m_resource;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
