/*
 * Keeps a tree of locations as intrusive links (parent, first child, two sibling pointers) and
 * derives global transforms from it lazily. A change of parent, local, geometric or instance
 * transforms only marks caches invalid down the subtree; the matrices are computed at the next
 * request, ancestors first. The whole scheme rests on one rule: a location has a valid cache only
 * if its parent's cache without geometry is valid. Setters therefore invalidate before they
 * signal, so that a listener asking for a global transform gets the new one.
 */
#include "scene/entities/LocationComponent.h"

#include "core/ListenerCall.h"

#include "scene/SceneGraph/SceneCachesLock.h"
#include "scene/entities/ComponentHash.h"
#include "scene/usdtools/TransformUtils.h"

namespace Ptv::SceneGraph {

namespace {

const int locationParameterIdType = qRegisterMetaType<LocationComponent::ParameterId>(
    "Ptv::SceneGraph::LocationComponent::ParameterId");

} // namespace

LocationComponent::LocationComponent()
{
    Q_UNUSED(locationParameterIdType);
}

LocationComponent::~LocationComponent()
{
    // A listener of a child's announcement cannot attach a child here again.
    m_ending = true;
    // Announced from a destructor, which an exception may not leave: a
    // listener's exception stops at its call (each child is detached before
    // it announces).
    const auto detach = [](LocationComponent* location) {
        Ptv::Core::callListener(QStringLiteral("Scene"), QStringLiteral("A listener of a location failed"),
                                [location] { location->setParent(nullptr); });
    };
    // Each detach takes the current first child off the list before its signal goes out, so the
    // loop advances even when a listener throws.
    while (m_firstChild)
        detach(m_firstChild);
    // Comes last, when the children are gone; for a root, `setParent` finds null equal to null and
    // returns without a signal.
    detach(this);
}

const char* LocationComponent::getParameterName(ParameterId id)
{
    switch (id) {
    case All:
        return "all";
    case Parent:
        return "parent";
    case LocalTransform:
        return "local_transform";
    case GeometricTransform:
        return "geometric_transform";
    }
    return "";
}

// Closes the gap in the sibling list but leaves `m_parent` as it is; the caller must overwrite it.
// With children C, B, A, removing B links C and A to each other; removing C makes B the first
// child, with no previous sibling.
void LocationComponent::unlinkFromParent()
{
    if (!m_parent)
        return;
    if (m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_nextSibling;
    if (m_previousSibling)
        m_previousSibling->m_nextSibling = m_nextSibling;
    if (m_nextSibling)
        m_nextSibling->m_previousSibling = m_previousSibling;
    m_previousSibling = nullptr;
    m_nextSibling = nullptr;
}

void LocationComponent::setParent(LocationComponent* parent)
{
    if (parent == m_parent)
        return;
    if (parent == this || (parent && parent->m_ending))
        return;
    // Only a location with children can be an ancestor of the new parent.
    if (parent && m_firstChild) {
        // Walks up from the new parent. With A above B above C, `A.setParent(C)` visits B, then
        // meets A and refuses. The walk ends because the tree holds no cycle, which is exactly
        // what this test preserves.
        for (const LocationComponent* ancestor = parent->m_parent; ancestor; ancestor = ancestor->m_parent) {
            if (ancestor == this)
                return;
        }
    }
    // Must run while `m_parent` is still the old parent, whose first-child pointer may have to
    // move on. Both sibling pointers are null afterwards; for a root they already were.
    unlinkFromParent();
    m_parent = parent;
    invalidateGlobalTransform();
    if (parent) {
        // Insertion at the head takes constant time; the previous pointer needs no write, being
        // null already.
        m_nextSibling = parent->m_firstChild;
        if (m_nextSibling)
            m_nextSibling->m_previousSibling = this;
        parent->m_firstChild = this;
    }
    Q_EMIT parameterChanged(Parent);
}

void LocationComponent::setLocalTransform(const Eigen::Matrix4f& transform)
{
    // Exact comparison of all coefficients, without tolerance: a tiny difference still invalidates
    // the subtree and signals, and a matrix holding a NaN never counts as equal.
    if (transform == m_localTransform)
        return;
    m_localTransform = transform;
    invalidateGlobalTransform();
    Q_EMIT parameterChanged(LocalTransform);
}

void LocationComponent::setGeometricTransform(const Eigen::Matrix4f& transform)
{
    if (transform == m_geometricTransform)
        return;
    m_geometricTransform = transform;
    invalidateGlobalTransform();
    Q_EMIT parameterChanged(GeometricTransform);
}

void LocationComponent::setInstanceTransforms(Matrices transforms)
{
    // No comparison with the old list here, so even an identical list invalidates the subtree.
    m_instanceTransforms = std::move(transforms);
    invalidateGlobalTransform();
}

// Returns a snapshot: later changes of the tree do not alter the list, but its pointers do not own
// the children.
std::vector<LocationComponent*> LocationComponent::getChildren() const
{
    std::vector<LocationComponent*> children;
    for (LocationComponent* child = m_firstChild; child; child = child->m_nextSibling)
        children.push_back(child);
    return children;
}

void LocationComponent::forEachChild(const std::function<bool(LocationComponent*)>& fn) const
{
    for (LocationComponent* child = m_firstChild; child;) {
        // Read before the call: the callback may move the child elsewhere.
        LocationComponent* next = child->m_nextSibling;
        if (!fn(child))
            return;
        child = next;
    }
}

void LocationComponent::invalidateGlobalTransform()
{
    // Depth first over the subtree through the tree's own links (no stack
    // to allocate). Below a location whose caches were both invalid
    // already, every cache is invalid: a location computes its transforms
    // only after its parent's transforms without geometry, so its
    // descendants are not walked again.
    const auto invalidate = [this](LocationComponent* location) {
        const bool wasValid = location->m_caches[0].valid || location->m_caches[1].valid;
        location->m_caches[0].valid = false;
        location->m_caches[1].valid = false;
        // The start is always entered, whatever its caches held; other locations are entered only
        // if one of their caches was valid.
        return location == this || wasValid;
    };
    LocationComponent* location = this;
    bool descend = invalidate(location);
    for (;;) {
        if (descend && location->m_firstChild) {
            location = location->m_firstChild;
            descend = invalidate(location);
            continue;
        }
        // Climbs until some location has a next sibling, but never past the start, so the start's
        // own siblings stay untouched. For R with children B and A, and C below B, the visits are
        // R, B, C, A; the climb from A then reaches R and ends.
        while (location != this && !location->m_nextSibling)
            location = location->m_parent;
        if (location == this)
            return;
        location = location->m_nextSibling;
        descend = invalidate(location);
    }
}

void LocationComponent::validateTransformsWithoutGeometry() const
{
    // The locations to compute, from this one up; most chains are short,
    // so the first ones are kept without allocating.
    constexpr std::size_t kept = 32;
    const LocationComponent* near[kept];
    std::size_t nearCount = 0;
    std::vector<const LocationComponent*> far;
    // Collects upwards and stops at the first ancestor whose cache is valid, since by the
    // invariant everything it depends on is valid too.
    for (const LocationComponent* location = this; location && !location->m_caches[1].valid;
         location = location->m_parent) {
        if (nearCount < kept)
            near[nearCount++] = location;
        else
            far.push_back(location);
    }
    // The overflow list holds the locations nearest the root, so it goes first, and backwards.
    // With 40 invalid locations counted from this one as 0, `near` holds 0 to 31 and `far` 32 to
    // 39; they are computed 39 down to 32, then 31 down to 0, each after its parent.
    for (auto it = far.rbegin(); it != far.rend(); ++it)
        (*it)->computeCache(1);
    while (nearCount > 0)
        near[--nearCount]->computeCache(1);
}

// Refills one cache of this location. The parent's cache without geometry must be valid on entry;
// it is read here without a check.
void LocationComponent::computeCache(int index) const
{
    const bool withGeometry = index == 0;
    GlobalTransformCache& cache = m_caches[index];
    cache.valid = true;
    cache.transforms.clear();
    const Eigen::Matrix4f& local = m_localTransform;
    const Eigen::Matrix4f& geometric = m_geometricTransform;
    const std::size_t instances = m_instanceTransforms.empty() ? 1 : m_instanceTransforms.size();
    if (m_parent) {
        // Taken from the parent's cache 1 for both kinds, so a geometric transform never passes
        // down to children.
        const Matrices& parents = m_parent->m_caches[1].transforms;
        // Room for what is used: the list never shrinks its capacity.
        cache.transforms.reserve(instances * parents.size());
        if (m_instanceTransforms.empty()) {
            for (const Eigen::Matrix4f& q : parents) {
                const Eigen::Matrix4f placed = q * local;
                cache.transforms.push_back(withGeometry ? Eigen::Matrix4f(placed * geometric) : placed);
            }
        } else {
            // The instance is the outer loop: with 2 instances and 3 parent transforms the list
            // has 6 entries, and instance i under parent transform p sits at i * 3 + p.
            for (const Eigen::Matrix4f& instance : m_instanceTransforms) {
                const Eigen::Matrix4f x = local * instance;
                for (const Eigen::Matrix4f& q : parents) {
                    const Eigen::Matrix4f placed = q * x;
                    cache.transforms.push_back(withGeometry ? Eigen::Matrix4f(placed * geometric) : placed);
                }
            }
        }
        return;
    }
    cache.transforms.reserve(instances);
    if (m_instanceTransforms.empty()) {
        cache.transforms.push_back(withGeometry ? Eigen::Matrix4f(local * geometric) : local);
        return;
    }
    for (const Eigen::Matrix4f& instance : m_instanceTransforms) {
        const Eigen::Matrix4f placed = local * instance;
        cache.transforms.push_back(withGeometry ? Eigen::Matrix4f(placed * geometric) : placed);
    }
}

const LocationComponent::Matrices& LocationComponent::getGlobalTransforms(bool withGeometricTransform) const
{
    // Taken before the valid flags are read, because this const method may refill the mutable
    // caches of the location and its ancestors.
    const SceneCachesLock lock;
    const int index = withGeometricTransform ? 0 : 1;
    if (m_caches[index].valid)
        return m_caches[index].transforms;
    // Only the ancestors are completed here. The location itself computes just the requested kind,
    // and its other cache may stay invalid.
    if (m_parent)
        m_parent->validateTransformsWithoutGeometry();
    computeCache(index);
    return m_caches[index].transforms;
}

const Eigen::Matrix4f& LocationComponent::getGlobalTransform(bool withGeometricTransform) const
{
    // The list is never empty: a root contributes at least one matrix, and each level multiplies
    // the count by at least one.
    return getGlobalTransforms(withGeometricTransform).front();
}

void LocationComponent::copyFrom(const EntityComponent* other)
{
    const auto* location = dynamic_cast<const LocationComponent*>(other);
    if (!location)
        return;
    // Copies, not references, since the setters' listeners may change or destroy the source; the
    // instance list is not const so that the last step can move it.
    const Eigen::Matrix4f local = location->m_localTransform;
    const Eigen::Matrix4f geometric = location->m_geometricTransform;
    Matrices instances = location->m_instanceTransforms;
    runWhileAlive({[&] { setLocalTransform(local); }, [&] { setGeometricTransform(geometric); },
                   [&] { setInstanceTransforms(std::move(instances)); }});
}

std::uint64_t LocationComponent::hash() const
{
    std::uint64_t h = hashCombine(0, hashMatrix(m_localTransform));
    h = hashCombine(h, hashMatrix(m_geometricTransform));
    // The address makes the hash depend on the place in the tree: it can change on re-parenting
    // and is not comparable between program runs.
    h = hashCombine(h, hashPointer(m_parent));
    for (const Eigen::Matrix4f& instance : m_instanceTransforms)
        h = hashCombine(h, hashMatrix(instance));
    return h;
}

std::unique_ptr<LocationComponent> LocationComponent::create(const UsdGeomImageable& imageable, UsdTimeCode time)
{
    auto location = std::make_unique<LocationComponent>();
    // The new location has no parent, so this world transform is also its global transform until
    // it is attached somewhere; attaching it multiplies the parent's transforms in front.
    location->setLocalTransform(Ptv::USDTools::fromGfMatrix4d(imageable.ComputeLocalToWorldTransform(time)));
    return location;
}

} // namespace Ptv::SceneGraph
