#pragma once

#include <memory>

#include <QObject>

#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

namespace Ptv::Core {
struct UVTileCoordinate;
}

namespace Ptv::MVXData::Content {
class Resource;
}

namespace Ptv::MVXDataControl {

class ImageListenerImpl;

/// The image-side companion of the resource listener for bitmap resources:
/// hands out one shared `ImageResolver` per UDIM tile, so that every user of
/// a tile's image shares one decode, and turns the notifications of the
/// resolvers in use into one signal, `imageChanged`. Attached to a bitmap
/// resource on demand and owned by it. Watching costs no decode: an image is
/// decoded when someone reads it.
///
/// A resolver lives while someone holds its handle or while its tile is in
/// use: the listener holds the one resolver of a path without variables
/// for its whole life, and for a path with variables the tiles a registered
/// `UVTileUsageRecorder` reports in use.
class ImageListener : public QObject, public Ptv::Data::ListenerDeaf
{
    Q_OBJECT

public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;
    using ResolverHandle = ResourceListener::ResolverHandle;

    /// The image listener of a loaded resource of type "bitmap" (exactly),
    /// attached first when it has none; null for anything else.
    static ImageListener* getOrCreate(const ObjectBox& resource);
    /// Whether `getOrCreate` would give a listener; attaches none.
    static bool isBitmap(const ObjectBox& resource);
    /// The object's image listener, attached when absent (null for an object
    /// that is no resource); neither attachment nor type is tested.
    static ImageListener* findOrAttach(Ptv::Data::BaseObject* object);
    /// The object's image listener, or null.
    static ImageListener* find(const Ptv::Data::BaseObject* object);

    ~ImageListener() override;
    ImageListener(const ImageListener&) = delete;
    ImageListener& operator=(const ImageListener&) = delete;

    /// The handle of the tile's image resolver (one for every tile when the
    /// path has no variables), made when absent; its image is decoded when
    /// first read. Never empty.
    ResolverHandle getImageResolver(const Ptv::Core::UVTileCoordinate& tile);
    /// Whether the resource's file path holds a variable.
    bool hasPathVariables() const;
    /// Writes the pending edits of every live resolver into the package
    /// (`ImageResolver::commit` with `PackageOnly`).
    void commitResolvers();

Q_SIGNALS:
    /// The image of a resolver in use changed.
    void imageChanged();

private:
    friend class ImageListenerImpl;
    explicit ImageListener(Ptv::MVXData::Content::Resource* resource);

    std::unique_ptr<ImageListenerImpl> m_impl;
};

} // namespace Ptv::MVXDataControl
