/*
 * Gathers the field names of records and layers as ready-made tokens in one struct, reached
 * through the `SdfFieldKeys` accessor, so that code compares tokens instead of spelling out
 * strings.
 */
#pragma once

#include "platform/usd/TfToken.h"
#include "platform/usd/TokenSetAccess.h"

namespace Ptv::Usd {

/// Names of the metadata fields of records and layers.
struct SdfFieldKeysType
{
    TfToken Active{"active"};
    TfToken ApiSchemas{"apiSchemas"};
    TfToken BindMaterialAs{"bindMaterialAs"};
    TfToken ColorSpace{"colorSpace"};
    TfToken CustomData{"customData"};
    TfToken Default{"default"};
    TfToken DefaultPrim{"defaultPrim"};
    TfToken DisplayName{"displayName"};
    TfToken Documentation{"documentation"};
    TfToken ElementSize{"elementSize"};
    TfToken EndTimeCode{"endTimeCode"};
    TfToken FramesPerSecond{"framesPerSecond"};
    TfToken Instanceable{"instanceable"};
    TfToken Interpolation{"interpolation"};
    TfToken Kind{"kind"};
    // The text is singular here, while the one for references is plural.
    TfToken Payload{"payload"};
    TfToken References{"references"};
    TfToken SdrMetadata{"sdrMetadata"};
    TfToken Specifier{"specifier"};
    TfToken StartTimeCode{"startTimeCode"};
    TfToken SubLayers{"subLayers"};
    // SdfLayer names this field when a relationship's paths change, and `connectionPaths` when
    // those of another property do.
    TfToken TargetPaths{"targetPaths"};
    TfToken ConnectionPaths{"connectionPaths"};
    TfToken TimeCodesPerSecond{"timeCodesPerSecond"};
    TfToken TimeSamples{"timeSamples"};
    TfToken TypeName{"typeName"};
    TfToken VariantSelection{"variantSelection"};
    TfToken VariantSetNames{"variantSetNames"};
    TfToken Variability{"variability"};
    TfToken Custom{"custom"};
};

// Used with the arrow operator, as in `SdfFieldKeys->Active`.
inline constexpr TokenSetAccess<SdfFieldKeysType> SdfFieldKeys{};

} // namespace Ptv::Usd
