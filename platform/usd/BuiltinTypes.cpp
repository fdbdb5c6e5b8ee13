/*
 * Fills the `TfType` registry with value types, pairing a C++ type with a name through
 * `TfType::Define`. Scalars, strings, paths, vectors, quaternions and matrices go through a helper
 * that also registers their `VtArray`, while ranges and the dictionary are defined alone.
 */
#include "platform/usd/BuiltinTypes.h"

#include "platform/usd/GfMatrix.h"
#include "platform/usd/GfQuat.h"
#include "platform/usd/GfRange.h"
#include "platform/usd/GfVec.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfType.h"
#include "platform/usd/VtArray.h"
#include "platform/usd/VtDictionary.h"

#include <cstdint>
#include <string>

namespace Ptv::Usd::Detail {

namespace {

// The array name is built from the element name, so "long" also yields "VtArray<long>"; a type
// added through this helper needs a single line.
template <class T>
void declareWithArray(const std::string& name)
{
    TfType::Define<T>(name);
    TfType::Define<VtArray<T>>("VtArray<" + name + ">");
}

} // namespace

void declareBuiltinTypes()
{
    declareWithArray<bool>("bool");
    declareWithArray<int>("int");
    declareWithArray<unsigned int>("unsigned int");
    // The 64-bit integers are registered as "long" and "unsigned long" whatever C++ type backs
    // them, so the names hold on platforms where `long` has 32 bits.
    declareWithArray<int64_t>("long");
    declareWithArray<uint64_t>("unsigned long");
    declareWithArray<float>("float");
    declareWithArray<double>("double");
    declareWithArray<std::string>("string");
    declareWithArray<TfToken>("TfToken");
    declareWithArray<SdfAssetPath>("SdfAssetPath");
    declareWithArray<SdfPath>("SdfPath");
    declareWithArray<GfVec2i>("GfVec2i");
    declareWithArray<GfVec3i>("GfVec3i");
    declareWithArray<GfVec4i>("GfVec4i");
    declareWithArray<GfVec2f>("GfVec2f");
    declareWithArray<GfVec3f>("GfVec3f");
    declareWithArray<GfVec4f>("GfVec4f");
    declareWithArray<GfVec2d>("GfVec2d");
    declareWithArray<GfVec3d>("GfVec3d");
    declareWithArray<GfVec4d>("GfVec4d");
    declareWithArray<GfQuatf>("GfQuatf");
    declareWithArray<GfQuatd>("GfQuatd");
    declareWithArray<GfMatrix3f>("GfMatrix3f");
    declareWithArray<GfMatrix3d>("GfMatrix3d");
    declareWithArray<GfMatrix4f>("GfMatrix4f");
    declareWithArray<GfMatrix4d>("GfMatrix4d");
    TfType::Define<GfRange3f>("GfRange3f");
    TfType::Define<GfRange3d>("GfRange3d");
    TfType::Define<VtDictionary>("VtDictionary");
}

} // namespace Ptv::Usd::Detail
