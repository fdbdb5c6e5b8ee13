#pragma once

#include <memory>

#include <QObject>

namespace Ptv::Image::Core {

class CachedSurfaceMgr;

/// Publishes one cached surface manager in the component table, where the
/// image controllers of the resources find it.
class CachedSurfaceMgrComponent : public QObject
{
    Q_OBJECT

public:
    explicit CachedSurfaceMgrComponent(std::shared_ptr<CachedSurfaceMgr> manager);
    ~CachedSurfaceMgrComponent() override;

    const std::shared_ptr<CachedSurfaceMgr>& manager() const { return m_manager; }

private:
    std::shared_ptr<CachedSurfaceMgr> m_manager;
};

} // namespace Ptv::Image::Core
