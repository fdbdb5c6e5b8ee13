#pragma once

// Typed data of the renderer SDK stand-in's general factory.

#include "platform/rsdk/Interface.h"

#include <cstddef>

namespace rsdk {

class IData : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Data;

    /// The type name: "Boolean", "Sint32", "Uint32", "Float32", "Float64",
    /// "String" and those of TypedData.h.
    virtual const char* get_type_name() const = 0;
};

class IData_simple : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::DataSimple;
};

/// A simple value that reads and writes as a number ("Boolean", "Sint8",
/// "Sint32", "Uint32", "Float32", "Float64"): a boolean is 0 or 1, a
/// written number is converted to the value's own type (truncated toward
/// zero for the integer types, clamped to their range).
class INumber : public IData_simple
{
public:
    using Base = IData_simple;
    static constexpr Iid IID = Iid::Number;
    virtual double get_number() const = 0;
    virtual void set_number(double value) = 0;
};

class IBoolean : public INumber
{
public:
    using Base = INumber;
    static constexpr Iid IID = Iid::Boolean;
    virtual bool get_value() const = 0;
    virtual void set_value(bool value) = 0;
};

class ISint32 : public INumber
{
public:
    using Base = INumber;
    static constexpr Iid IID = Iid::Sint32;
    virtual std::int32_t get_value() const = 0;
    virtual void set_value(std::int32_t value) = 0;
};

class IUint32 : public INumber
{
public:
    using Base = INumber;
    static constexpr Iid IID = Iid::Uint32;
    virtual std::uint32_t get_value() const = 0;
    virtual void set_value(std::uint32_t value) = 0;
};

class IFloat32 : public INumber
{
public:
    using Base = INumber;
    static constexpr Iid IID = Iid::Float32;
    virtual float get_value() const = 0;
    virtual void set_value(float value) = 0;
};

class IFloat64 : public INumber
{
public:
    using Base = INumber;
    static constexpr Iid IID = Iid::Float64;
    virtual double get_value() const = 0;
    virtual void set_value(double value) = 0;
};

class IString : public IData_simple
{
public:
    using Base = IData_simple;
    static constexpr Iid IID = Iid::String;
    virtual const char* get_c_str() const = 0;
    virtual void set_c_str(const char* value) = 0;
};

/// An ordered, read-only collection of interfaces (the overload lists of
/// modules hold `IString` elements).
class IArray : public IData
{
public:
    using Base = IData;
    static constexpr Iid IID = Iid::Array;

    virtual std::size_t get_length() const = 0;
    /// The element (a new reference), null past the end.
    virtual const IInterface* get_element(std::size_t index) const = 0;
};

/// The general factory component: typed data by type name.
class IFactory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Factory;

    /// New data of that type name (a new reference), null when unknown.
    virtual IInterface* create(const char* typeName) = 0;
};

} // namespace rsdk
