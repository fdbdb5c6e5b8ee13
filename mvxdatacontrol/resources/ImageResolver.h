#pragma once

#include <memory>

#include <QSharedPointer>
#include <QString>

#include "mvxdatacontrol/resources/Resolver.h"

namespace Ptv::Resource {
class ResourceImage;
}

namespace Ptv::MVXDataControl {

class ImageListener;

/// Turns one tile of a bitmap resource into a decoded image: the tile's file
/// (or the resource's embedded bytes) decoded by the image codecs, rebuilt
/// into its full frame when the archive entry says so, converted from the
/// resource's colour space to the colour-management engine's default one
/// when a provider is registered, and published in a `ResourceImage` that
/// readers share. Nothing is read or decoded before someone asks for the
/// image (`getResourceImage`, `isDirectFormat`): a resolver that only
/// follows the resource costs no decode. Once decoded, the image is resolved
/// again when the resource's bytes, colour space or alpha mode change.
/// Created and shared per tile by the resource's `ImageListener`; `changed`
/// tells its users about every change of the image, also of one not decoded
/// yet (the first decode itself is no change).
///
/// An image published into the `ResourceImage` by someone else is a pending
/// edit. `commit` stores it into embedded data as an undoable modification;
/// a linked file is written only when the caller asks for it explicitly,
/// never as a side effect of a commit.
class ImageResolver : public Resolver
{
public:
    /// Where `commit` may write pending edits.
    enum CommitTarget {
        /// Into the package only: embedded data is rewritten, the edits of a
        /// resource read from a file stay pending.
        PackageOnly,
        /// Also into the resource's file, replaced in one step (written
        /// beside it and renamed over it).
        PackageAndLinkedFile,
    };

    class ImageResolverImpl;

    /// Follows the resource's bytes and settings; decodes nothing.
    ImageResolver(const ResourceBox& resource, const Ptv::Core::UVTileCoordinate& tile);
    ~ImageResolver() override;

    /// The shared holder of the image, decoded first when it was not yet;
    /// never null. A copy: the first decode runs log sinks and archive
    /// providers, which may let the resolver go, and the holder stays for
    /// the reader all the same.
    QSharedPointer<Ptv::Resource::ResourceImage> getResourceImage() const;
    /// Whether the resource's bytes exist for the tile (its file, or
    /// embedded data); false once the resource is gone.
    bool fileExists() const;
    /// Writes pending edits back (see `CommitTarget`). True when nothing
    /// was pending or the edits were written; false, with the edits still
    /// pending, when they could not be encoded or written, or when they
    /// belong to a file and the target is `PackageOnly`.
    bool commit(CommitTarget target = PackageOnly);
    /// Whether an image published by someone else waits to be written.
    bool hasPendingEdits() const;
    /// The resource's image listener (attached when absent); null once the
    /// resource is gone.
    ImageListener* getImageListener() const;
    /// Whether the published image is 8-bit grey or 8-bit four-channel
    /// (decoded first when it was not yet; answered also when that decode
    /// let the resolver go).
    bool isDirectFormat() const;
    /// Whether the resource has a source (linked or embedded) and the image
    /// is in a direct format.
    bool hasSourceInDirectFormat() const;
    /// Whether the resource's file path holds a variable.
    bool hasPathVariables() const;
    /// The resource's identifier; empty once it is gone.
    QString getResourceIdentifier() const;

private:
    friend class ImageListener;
    /// The resource is being destroyed: nothing of it may be touched any
    /// more.
    void forgetResource();

    std::unique_ptr<ImageResolverImpl> m_impl;
};

} // namespace Ptv::MVXDataControl
