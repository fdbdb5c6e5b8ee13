#pragma once

// Typed data of the renderer SDK stand-in beyond the simple values of
// Data.h: references, enumerations, float vectors, colours, structures,
// dynamic arrays and maps. Element attributes, render-context options and
// importer options are made of these; the general factory and
// `ITransaction::create` make them by type name:
//
//   "Sint8"                        a number (INumber only)
//   "Ref"                          IRef
//   "Enum<a,b,...>"                IEnum with the values 0, 1, ... named a, b, ...
//   "Float32<2>" to "Float32<4>"   IFloat32_2 to IFloat32_4
//   "Color" (r, g, b, a)           IColor; "Color3" (r, g, b) IColor3
//   "Section_plane"                IStructure {origin Float32<3>, normal Float32<3>,
//                                  clip_light Boolean, disabled Boolean}
//   "Approx"                       IStructure {method Sint8, const_u Float32, const_v Float32}
//   "T[]"                          IDynamic_array of T; "T[N]" one of fixed length N
//   "Map<Interface>"               IMap of any typed data

#include "platform/rsdk/Data.h"

#include <cstddef>

namespace rsdk {

/// A reference to a database element by name.
class IRef : public IData_simple
{
public:
    using Base = IData_simple;
    static constexpr Iid IID = Iid::Ref;

    /// 0 set (null or empty clears it); -2 no element of that name is
    /// visible in the transaction the reference belongs to; -4 the element
    /// lives in a more private scope than the element holding the
    /// reference. (-5, a typed reference of another type, never happens:
    /// the stand-in's references are untyped.)
    virtual std::int32_t set_reference(const char* name) = 0;
    /// Null when it refers to nothing.
    virtual const char* get_reference_name() const = 0;
};

/// An enumeration value of a type "Enum<a,b,...>".
class IEnum : public IData_simple
{
public:
    using Base = IData_simple;
    static constexpr Iid IID = Iid::Enum;

    virtual std::int32_t get_value() const = 0;
    /// Name of the current value.
    virtual const char* get_value_by_name() const = 0;
    /// 0 set; -1 no value of the type has that code.
    virtual std::int32_t set_value(std::int32_t value) = 0;
    /// 0 set; -1 no value of the type has that name.
    virtual std::int32_t set_value_by_name(const char* name) = 0;
};

/// A vector of two, three or four floats.
class IFloat32_2 : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::Float32_2;
    virtual void get_value(float* values) const = 0;
    virtual void set_value(const float* values) = 0;
};

class IFloat32_3 : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::Float32_3;
    virtual void get_value(float* values) const = 0;
    virtual void set_value(const float* values) = 0;
};

class IFloat32_4 : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::Float32_4;
    virtual void get_value(float* values) const = 0;
    virtual void set_value(const float* values) = 0;
};

/// A colour of four floats (r, g, b, a).
class IColor : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::Color;
    virtual void get_value(float* rgba) const = 0;
    virtual void set_value(const float* rgba) = 0;
};

/// A colour of three floats (r, g, b).
class IColor3 : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::Color3;
    virtual void get_value(float* rgb) const = 0;
    virtual void set_value(const float* rgb) = 0;
};

/// A structure with named members of fixed types.
class IStructure : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::Structure;

    virtual std::size_t get_length() const = 0;
    /// Name of the i-th member, null past the end.
    virtual const char* get_key(std::size_t index) const = 0;
    /// The member (a new reference), null when there is none.
    virtual const IInterface* get_value(const char* key) const = 0;
    virtual IInterface* get_value(const char* key) = 0;
    /// Sets a member to a copy of the value (an interface member keeps the
    /// object itself): 0; -1 no member of that key; -2 null, or data of
    /// another type.
    virtual std::int32_t set_value(const char* key, const IInterface* value) = 0;
};

/// An array of typed data of one element type.
class IDynamic_array : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::DynamicArray;

    virtual std::size_t get_length() const = 0;
    /// The element (a new reference), null past the end.
    virtual const IInterface* get_element(std::size_t index) const = 0;
    virtual IInterface* get_element(std::size_t index) = 0;
    /// Type name of the elements.
    virtual const char* get_element_type_name() const = 0;
    /// 0 resized (new elements take their defaults); -1 for an array of
    /// fixed length.
    virtual std::int32_t set_length(std::size_t length) = 0;
    /// Removes every element (nothing for an array of fixed length).
    virtual void clear() = 0;
    /// Appends a copy of the value: 0; -1 for an array of fixed length or
    /// null; -2 a value of another type.
    virtual std::int32_t push_back(const IInterface* value) = 0;
    /// Replaces element `index` by a copy of the value: 0; -1 the index is
    /// out of bounds; -2 null, data the stand-in did not make, or another
    /// type.
    virtual std::int32_t set_element(std::size_t index, const IInterface* value) = 0;
};

/// A map from text keys to typed data.
class IMap : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::Map;

    virtual std::size_t get_length() const = 0;
    /// Inserts a copy of the value: 0; -1 null value or key, or data the
    /// stand-in did not make; -2 the key is taken.
    virtual std::int32_t insert(const char* key, const IInterface* value) = 0;
    /// The value (a new reference), null when absent.
    virtual const IInterface* get_value(const char* key) const = 0;
};

} // namespace rsdk
