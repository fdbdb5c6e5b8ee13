#pragma once

#include <memory>
#include <mutex>

#include <QObject>
#include <QSize>
#include <QString>

#include "image/surfaces/SurfaceDesc.h"

namespace Ptv::Image::Core {
class CachedSurface;
}

namespace Ptv::Surfaces {
class Surface;
}

namespace Ptv::Resource {

/// The shared holder of the decoded image of one bitmap resource tile and
/// of the description of its embedded colour profile. Its image resolver
/// publishes every new image into it; readers on any thread share it and
/// read the image under its lock; a holder that publishes an image of its
/// own is noticed through `modified`.
class ResourceImage : public QObject
{
    Q_OBJECT

public:
    ResourceImage();
    ~ResourceImage() override;

    /// Publishes another cached surface (empty: no image) and emits
    /// `modified`, after the lock is released, when it is not the one held.
    void setSurface(std::shared_ptr<Ptv::Image::Core::CachedSurface> surface);
    std::shared_ptr<Ptv::Image::Core::CachedSurface> getCachedSurface() const;
    /// The pixels, brought back by the cached surface's manager when they
    /// were unloaded; empty without an image.
    std::shared_ptr<Ptv::Surfaces::Surface> getSurface() const;
    /// The image's description; width and height 0 without an image.
    Ptv::Surfaces::SurfaceDesc getImageInfo() const;
    /// The image's size; the invalid size (-1 by -1) without an image.
    QSize getSize() const;
    /// Whether an image of non-zero width and height is held.
    bool isLoaded() const;

    /// The description of the decoded image's colour profile ("Invalid ICC
    /// Profile" for a profile the engine refused); no signal.
    void setProfileDescription(const QString& description);
    QString getProfileDescription() const;

Q_SIGNALS:
    /// Another cached surface was published.
    void modified();

private:
    mutable std::mutex m_lock;
    std::shared_ptr<Ptv::Image::Core::CachedSurface> m_surface;
    QString m_profileDescription;
};

} // namespace Ptv::Resource
