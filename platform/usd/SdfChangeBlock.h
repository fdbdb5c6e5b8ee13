#pragma once

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ptv::Usd {

class SdfLayer;
class SdfPayload;
class SdfReference;

namespace Detail {

template <class T>
struct ListOpStep;

/// One change of a layer, as stages learn it.
struct LayerChange
{
    enum Kind
    {
        /// A prim record appeared or disappeared, or a field that composition
        /// reads (specifier, type, active, instanceable, arcs) changed.
        PrimResync,
        /// A property record appeared, disappeared or changed its value.
        PropertyChange,
        /// A metadata field of a prim or property record changed.
        FieldChange,
        /// The sublayer list changed.
        SublayerChange,
        /// A layer metadata field (default prim, time codes, stage settings).
        LayerMetadataChange,
        /// A layer was made under an identifier the follower awaited
        /// (`SdfLayer::AwaitLayer`): `layer` is the layer, empty as made.
        LayerMade
    };

    const SdfLayer* layer = nullptr;
    Kind kind = FieldChange;
    SdfPath path;
    TfToken field;
    /// The change may alter which layers and sites composition reaches:
    /// arcs authored or removed, sublayers, the default prim.
    bool composition = false;
    /// For an edit of a record's references, the steps that led to its new
    /// list op: those it was made by, or those from the list op set over
    /// (valid while the change is told); null when no steps tell it (an
    /// explicit list op set over one that is not, or the other way).
    const std::vector<ListOpStep<SdfReference>>* referenceSteps = nullptr;
    /// The same for an edit of a record's payloads.
    const std::vector<ListOpStep<SdfPayload>>* payloadSteps = nullptr;
    /// For a sublayer list that changed by one entry put in or taken out:
    /// its place in the list (the list after the change for one put in, the
    /// list before it for one taken out) and its identifier (valid while
    /// the change is told); -1 and null for a list set whole.
    int subLayerIndex = -1;
    bool subLayerInserted = false;
    const std::string* subLayerPath = nullptr;
};

/// A party that follows the changes of the layers it uses (a stage). Each
/// layer tells its followers of its changes on the thread that makes them;
/// a follower that has something to send asks for a flush, which runs on
/// that thread when its outermost change block ends. A follower and the
/// layers it follows are used by one thread at a time.
class LayerChangeFollower
{
public:
    LayerChangeFollower();
    virtual ~LayerChangeFollower() = default;
    LayerChangeFollower(const LayerChangeFollower&) = delete;
    LayerChangeFollower& operator=(const LayerChangeFollower&) = delete;

    /// Learns a change of a followed layer as it is made (to keep caches
    /// right; it must not call out).
    virtual void layerChanged(const LayerChange& change) = 0;
    /// Sends what the changes since the last flush call for.
    virtual void flushChanges() = 0;

    /// Followers made earlier learn a change, and flush, first.
    uint64_t followOrder() const { return m_followOrder; }

private:
    uint64_t m_followOrder;
};

/// Asks for a flush of the follower when the outermost change block of the
/// calling thread ends (at once when the thread has none open). A follower
/// asked for twice is flushed once; one gone by then is passed over.
void requestFlush(const std::shared_ptr<LayerChangeFollower>& follower);

} // namespace Detail

/// Holds back the notices of the layer changes made on this thread while it
/// lives, so one authoring call notifies each stage once. Blocks nest; a
/// block holds back nothing of another thread's changes, and its end
/// flushes only the stages that this thread changed.
class SdfChangeBlock
{
public:
    SdfChangeBlock();
    ~SdfChangeBlock();
    SdfChangeBlock(const SdfChangeBlock&) = delete;
    SdfChangeBlock& operator=(const SdfChangeBlock&) = delete;
};

} // namespace Ptv::Usd
