#pragma once

namespace Ptv::SceneGraph {

/// Raises a re-entrancy depth counter for its lifetime; the counter drops
/// again however the scope ends, an exception included.
class ScopedDepth
{
public:
    explicit ScopedDepth(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~ScopedDepth() { --m_depth; }
    ScopedDepth(const ScopedDepth&) = delete;
    ScopedDepth& operator=(const ScopedDepth&) = delete;

private:
    int& m_depth;
};

} // namespace Ptv::SceneGraph
