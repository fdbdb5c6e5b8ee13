/*
 * Converts a held value between numeric types by way of a list of doubles. A table maps each
 * supported type to a view with one function that unpacks the type and one that builds it, so no
 * code is needed per pair of types. CastToTypeid() looks up both views, checks that their shapes
 * agree, then feeds the source's read into the target's make.
 */
#include "platform/usd/VtValue.h"

#include "platform/usd/GfMatrix.h"
#include "platform/usd/GfQuat.h"
#include "platform/usd/GfVec.h"

#include <cstdint>
#include <functional>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Ptv::Usd {

namespace {

/// How a numeric type is seen for casts: its family (scalar, vector,
/// matrix, quaternion), its component count, and the two conversions
/// through doubles.
struct NumericView
{
    // 0 is scalar, 1 vector, 2 matrix and 3 quaternion; a cast needs equal numbers on both sides.
    int family = 0;
    // Total elements, not rows: a matrix with 3 rows counts 9. The vector from read has this
    // length, and make relies on it.
    int count = 0;
    std::function<std::vector<double>(const VtValue&)> read;
    std::function<VtValue(const std::vector<double>&)> make;
};

// UncheckedGet requires that the value really holds T, which the lookup by the value's own type id
// ensures.
template <class T>
NumericView scalarView()
{
    return {0, 1, [](const VtValue& v) { return std::vector<double>{static_cast<double>(v.UncheckedGet<T>())}; },
            [](const std::vector<double>& d) {
                // For bool, any nonzero number becomes true, so 0.5 gives true; for int, the cast
                // drops the fraction and 3.7 gives 3.
                if constexpr (std::is_same_v<T, bool>)
                    return VtValue(d[0] != 0);
                else
                    return VtValue(static_cast<T>(d[0]));
            }};
}

template <class V>
NumericView vectorView()
{
    // Being static, n is usable in the lambdas without a capture, so they stay valid after this
    // function returns.
    static constexpr int n = static_cast<int>(V::dimension);
    return {1, n,
            [](const VtValue& v) {
                const V& vec = v.UncheckedGet<V>();
                std::vector<double> d(n);
                for (int i = 0; i < n; ++i)
                    d[i] = static_cast<double>(vec[i]);
                return d;
            },
            [](const std::vector<double>& d) {
                V vec;
                for (int i = 0; i < n; ++i)
                    vec[i] = static_cast<typename V::ScalarType>(d[i]);
                return VtValue(vec);
            }};
}

// Elements are copied in storage order both ways, so source and target matrix types must lay them
// out alike.
template <class M>
NumericView matrixView()
{
    static constexpr int n = M::numRows * M::numRows;
    return {2, n,
            [](const VtValue& v) {
                const M& m = v.UncheckedGet<M>();
                return std::vector<double>(m.data(), m.data() + n);
            },
            [](const std::vector<double>& d) {
                M m;
                for (int i = 0; i < n; ++i)
                    m.data()[i] = static_cast<typename M::ScalarType>(d[i]);
                return VtValue(m);
            }};
}

// The real part travels first, followed by the three imaginary parts; read and make must keep the
// same order.
template <class Q>
NumericView quatView()
{
    return {3, 4,
            [](const VtValue& v) {
                const Q& q = v.UncheckedGet<Q>();
                return std::vector<double>{static_cast<double>(q.GetReal()), static_cast<double>(q.GetImaginary()[0]),
                                           static_cast<double>(q.GetImaginary()[1]),
                                           static_cast<double>(q.GetImaginary()[2])};
            },
            [](const std::vector<double>& d) {
                using S = typename Q::ScalarType;
                return VtValue(Q(static_cast<S>(d[0]), static_cast<S>(d[1]), static_cast<S>(d[2]), static_cast<S>(d[3])));
            }};
}

// Built once, on the first call that needs it. A type missing here, such as std::string, casts
// only to itself; adding an entry connects it to all types of equal family and count.
const std::unordered_map<std::type_index, NumericView>& numericViews()
{
    static const std::unordered_map<std::type_index, NumericView> views = {
        {typeid(bool), scalarView<bool>()},
        {typeid(int), scalarView<int>()},
        {typeid(unsigned int), scalarView<unsigned int>()},
        {typeid(int64_t), scalarView<int64_t>()},
        {typeid(uint64_t), scalarView<uint64_t>()},
        {typeid(float), scalarView<float>()},
        {typeid(double), scalarView<double>()},
        {typeid(GfVec2i), vectorView<GfVec2i>()},
        {typeid(GfVec3i), vectorView<GfVec3i>()},
        {typeid(GfVec4i), vectorView<GfVec4i>()},
        {typeid(GfVec2f), vectorView<GfVec2f>()},
        {typeid(GfVec3f), vectorView<GfVec3f>()},
        {typeid(GfVec4f), vectorView<GfVec4f>()},
        {typeid(GfVec2d), vectorView<GfVec2d>()},
        {typeid(GfVec3d), vectorView<GfVec3d>()},
        {typeid(GfVec4d), vectorView<GfVec4d>()},
        {typeid(GfMatrix3d), matrixView<GfMatrix3d>()},
        {typeid(GfMatrix3f), matrixView<GfMatrix3f>()},
        {typeid(GfMatrix4d), matrixView<GfMatrix4d>()},
        {typeid(GfMatrix4f), matrixView<GfMatrix4f>()},
        {typeid(GfQuatd), quatView<GfQuatd>()},
        {typeid(GfQuatf), quatView<GfQuatf>()},
    };
    return views;
}

} // namespace

VtValue VtValue::CastToTypeid(const VtValue& value, const std::type_info& type)
{
    if (value.IsEmpty())
        return VtValue();
    // Also serves types outside the table, and returns a copy that shares the held value.
    if (value.GetTypeid() == type)
        return value;
    const auto& views = numericViews();
    const auto from = views.find(std::type_index(value.GetTypeid()));
    const auto to = views.find(std::type_index(type));
    if (from == views.end() || to == views.end())
        return VtValue();
    // GfVec3f to GfVec3d passes with family 1 and count 3 on both sides. GfQuatf to GfVec4f fails
    // although both count 4, since the families are 3 and 1.
    if (from->second.family != to->second.family || from->second.count != to->second.count)
        return VtValue();
    return to->second.make(from->second.read(value));
}

} // namespace Ptv::Usd
