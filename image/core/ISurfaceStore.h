#pragma once

#include <memory>

#include <QString>

namespace Ptv::Surfaces {
class Surface;
}

namespace Ptv::Image::Core {

/// Where the cached surface manager puts the pixels of surfaces it unloads.
class ISurfaceStore
{
public:
    virtual ~ISurfaceStore() = default;
    /// Keeps the surface (possibly null) and answers a non-empty key, or an
    /// empty key when it cannot.
    virtual QString store(const std::shared_ptr<Ptv::Surfaces::Surface>& surface) = 0;
    /// The surface stored under the key, or null.
    virtual std::shared_ptr<Ptv::Surfaces::Surface> load(const QString& key) = 0;
    /// Forgets what is stored under the key.
    virtual void remove(const QString& key) = 0;
};

} // namespace Ptv::Image::Core
