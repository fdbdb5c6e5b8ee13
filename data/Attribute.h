#pragma once

#include <cstdint>
#include <string>

#include "data/AttributeBase.h"
#include "data/SharedText.h"
#include "data/Vec.h"

namespace Ptv::Data {

namespace Private {
/// How an attribute keeps its value: as it is, or, for text, as a
/// `SharedText` (one pointer where a string takes four words).
template <typename T>
struct AttributeStorage
{
    using Type = T;
    static const T& view(const T& stored) { return stored; }
};
template <>
struct AttributeStorage<std::string>
{
    using Type = SharedText;
    static const std::string& view(const SharedText& stored) { return stored.text(); }
};
} // namespace Private

/// Typed attribute. T is bool, float, unsigned int, std::string or one of
/// the eight `Vec` types. A new attribute holds the zero value; it is
/// defined when its value differs from `defaultValue` (a NaN component
/// always differs). Members of content classes bind it to an XML name with
/// `MetaBinder`.
template <typename T>
class Attribute : public AttributeBase
{
public:
    using ValueType = T;

    Attribute() = default;

    const T& value() const { return Private::AttributeStorage<T>::view(m_value); }
    const T& get() const { return value(); }

    /// Records the change in the context (modification item, undo item) and
    /// announces it (kind 2, travelling up the tree). Equal values are
    /// recorded and announced too.
    void setValue(ModificationContext& context, const T& value);
    /// Stores the value; nothing is recorded or announced.
    void setValueNoHistory(const T& value) { m_value = value; }

    /// The value this attribute counts as undefined with (zero here).
    virtual T defaultValue() const { return T{}; }

    bool isDefined() const override;
    std::string toString() const override;
    void fromString(const std::string& text) override;

protected:
    explicit Attribute(const T& initial)
        : m_value(initial)
    {
    }

    typename Private::AttributeStorage<T>::Type m_value{};
};

#define PTV_DATA_ATTRIBUTE_TYPES(X)                                                                          \
    X(bool) X(float) X(unsigned int) X(std::string) X(Vec1i) X(Vec2i) X(Vec3i) X(Vec4i) X(Vec1f) X(Vec2f) \
        X(Vec3f) X(Vec4f)

#define PTV_DATA_EXTERN_ATTRIBUTE(T) extern template class Attribute<T>;
PTV_DATA_ATTRIBUTE_TYPES(PTV_DATA_EXTERN_ATTRIBUTE)
#undef PTV_DATA_EXTERN_ATTRIBUTE

// A value of four bytes or less lies in the last word of the base object:
// the commonest attributes cost no more than a bare data object.
static_assert(sizeof(void*) != 8 ||
                  (sizeof(Attribute<bool>) == sizeof(BaseObject) &&
                   sizeof(Attribute<unsigned int>) == sizeof(BaseObject) &&
                   sizeof(Attribute<float>) == sizeof(BaseObject)),
              "small attribute values fill the base object's last word");
static_assert(sizeof(void*) != 8 || sizeof(Attribute<std::string>) == sizeof(BaseObject) + sizeof(void*),
              "a text attribute adds one pointer to the base object");

/// Attribute whose initial value and default is D (so it counts as defined
/// only when it differs from D).
template <typename T, std::int64_t D>
class AttributeWithDefault : public Attribute<T>
{
public:
    AttributeWithDefault()
        : Attribute<T>(static_cast<T>(D))
    {
    }
    T defaultValue() const override { return static_cast<T>(D); }
};

/// Text attribute whose value is a URL.
class UrlAttribute : public Attribute<std::string>
{
};

} // namespace Ptv::Data
