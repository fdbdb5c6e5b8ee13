#pragma once

#include "core/LifeGuard.h"

namespace Ptv::SceneGraph {

/// Raises a re-entrancy depth counter for its lifetime; the counter drops
/// again however the scope ends, an exception included. Given the object
/// holding the counter, it drops it only while that object lives: what the
/// scope called may have ended it (and its counter).
class ScopedDepth
{
public:
    explicit ScopedDepth(int& depth)
        : m_depth(depth)
        , m_owner(static_cast<const QObject*>(nullptr))
        , m_guarded(false)
    {
        ++m_depth;
    }
    ScopedDepth(int& depth, const QObject* owner)
        : m_depth(depth)
        , m_owner(owner)
        , m_guarded(true)
    {
        ++m_depth;
    }
    ~ScopedDepth()
    {
        if (!m_guarded || m_owner)
            --m_depth;
    }
    ScopedDepth(const ScopedDepth&) = delete;
    ScopedDepth& operator=(const ScopedDepth&) = delete;

private:
    int& m_depth;
    Ptv::Core::LifeGuard m_owner;
    bool m_guarded;
};

} // namespace Ptv::SceneGraph
