#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QList>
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

class Resolver;

/// The controller object of a package resource, attached to it on demand
/// and owned by it: read access to the resource's settings and to where its
/// bytes are, and one shared resolver of those bytes per UDIM tile. One per
/// resource.
class ResourceListener : public Ptv::Data::ListenerDeaf
{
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

    const ResourceBox& getResource() const { return m_resource; }
    QString getIdentifier() const;
    std::uint32_t getUid() const;
    const std::string& getResourceType() const;
    QString getFormat() const;
    SourceKind getSourceKind() const;
    /// True for a copied or embedded resource.
    bool hasSource() const { return getSourceKind() != NoSource; }
    /// The copy's file name for a copied resource, else the resource's own
    /// file path (also for an embedded one).
    QString getFilePath() const;
    /// Whether the file path holds a variable ("$(").
    bool hasPathVariables() const;
    /// The UDIM tiles whose files exist for the file path.
    QList<Ptv::Core::UVTileCoordinate> findTileFiles() const;
    /// The file paths of those tiles, in the same order.
    QStringList getTileFilePaths() const;

    /// The resolver of the tile's bytes (a `ResourceResolver`), shared by
    /// every user of the tile and created on first demand; a path without
    /// variables has one resolver for every tile. Never empty.
    ResolverHandle getResolver(const Ptv::Core::UVTileCoordinate& tile);
    /// Reloads every live resolver; true when all of them got bytes (also
    /// when there is none).
    bool reloadResolvers();

private:
    struct Impl;

    explicit ResourceListener(Ptv::MVXData::Content::Resource* resource);
    /// The file path, the linked file name or the source changed: every live
    /// resolver drops its bytes, tells its users and watches anew.
    void onSourceChanged();

    ResourceBox m_resource;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
