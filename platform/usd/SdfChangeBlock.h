#pragma once

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Ptv::Usd {

class SdfLayer;

namespace Detail {

/// One change of a layer, as stages learn it.
struct LayerChange
{
    enum Kind
    {
        /// A prim spec appeared or disappeared, or a field that composition
        /// reads (specifier, type, active, instanceable, arcs) changed.
        PrimResync,
        /// A property spec appeared, disappeared or changed its value.
        PropertyChange,
        /// A metadata field of a prim or property spec changed.
        FieldChange,
        /// The sublayer list changed.
        SublayerChange,
        /// A layer metadata field (default prim, time codes, stage settings).
        LayerMetadataChange
    };

    const SdfLayer* layer = nullptr;
    Kind kind = FieldChange;
    SdfPath path;
    TfToken field;
};

/// A party that follows layer changes: `onChange` learns each change as it
/// is made (to keep caches right; it must not call out), `onFlush` runs when
/// the outermost change block of the thread ends (to send notices).
struct LayerChangeListener
{
    std::function<void(const LayerChange&)> onChange;
    std::function<void()> onFlush;
};

/// Registers a listener; answers the key that removes it.
int addLayerChangeListener(LayerChangeListener listener);
void removeLayerChangeListener(int key);

/// A counter that moves whenever something composition depends on beyond
/// single specs changes: the arcs authored in a layer, its sublayers, its
/// default prim, or the set of live layers.
uint64_t compositionGeneration();
void bumpCompositionGeneration();

/// Reports a change to every listener at once; their flush follows when the
/// outermost change block of the thread ends (at once outside any block).
void recordLayerChange(const LayerChange& change);

} // namespace Detail

/// Holds back the notices of the layer changes made on this thread while it
/// lives, so one authoring call notifies each stage once. Blocks nest.
class SdfChangeBlock
{
public:
    SdfChangeBlock();
    ~SdfChangeBlock();
    SdfChangeBlock(const SdfChangeBlock&) = delete;
    SdfChangeBlock& operator=(const SdfChangeBlock&) = delete;
};

} // namespace Ptv::Usd
