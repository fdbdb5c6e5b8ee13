#pragma once

// The database of the renderer SDK stand-in: scopes, transactions and the
// elements stored under names.

#include "platform/rsdk/Interface.h"

namespace rsdk {

/// Element type numbers reported by `IScene_element::get_element_type`.
using Element_type = std::int32_t;
inline constexpr Element_type ELEMENT_TYPE_MODULE = 29;
inline constexpr Element_type ELEMENT_TYPE_FUNCTION_DEFINITION = 30;
inline constexpr Element_type ELEMENT_TYPE_FUNCTION_CALL = 31;
inline constexpr Element_type ELEMENT_TYPE_MATERIAL_DEFINITION = 32;
inline constexpr Element_type ELEMENT_TYPE_MATERIAL_INSTANCE = 33;
// Scene elements, made by `ITransaction::create` from their type names.
inline constexpr Element_type ELEMENT_TYPE_TEXTURE = 40;        // "Texture"
inline constexpr Element_type ELEMENT_TYPE_IMAGE = 41;          // "Image"
inline constexpr Element_type ELEMENT_TYPE_OPTIONS = 42;        // "Options"
inline constexpr Element_type ELEMENT_TYPE_LIGHTPROFILE = 43;   // "Lightprofile"
inline constexpr Element_type ELEMENT_TYPE_BSDF_MEASUREMENT = 44; // "Bsdf_measurement"
inline constexpr Element_type ELEMENT_TYPE_CAMERA = 45;         // "Camera"
inline constexpr Element_type ELEMENT_TYPE_INSTANCE = 46;       // "Instance"
inline constexpr Element_type ELEMENT_TYPE_GROUP = 47;          // "Group"
inline constexpr Element_type ELEMENT_TYPE_SCENE = 48;          // "Scene"
inline constexpr Element_type ELEMENT_TYPE_TRIANGLE_MESH = 49;  // "Triangle_mesh"
inline constexpr Element_type ELEMENT_TYPE_LIGHT = 50;          // "Light"

/// Privacy level meaning "the transaction's own scope".
inline constexpr std::uint8_t LOCAL_SCOPE = 255;

/// Any element of the database seen through its kind, with its attribute
/// set: named typed data (TypedData.h) that every element carries.
class IScene_element : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::SceneElement;

    virtual Element_type get_element_type() const = 0;

    /// The attribute (a new reference), null when absent.
    virtual const IInterface* access_attribute(const char* name) const = 0;
    /// The attribute for writing (a new reference); null when absent or the
    /// element is a read view.
    virtual IInterface* edit_attribute(const char* name) = 0;
    /// A new attribute of that type name with its default value (a new
    /// reference); null when the name is taken, the type unknown or the
    /// element a read view.
    virtual IInterface* create_attribute(const char* name, const char* typeName) = 0;
    /// True when the attribute was there and is gone.
    virtual bool destroy_attribute(const char* name) = 0;
    /// Null when absent.
    virtual const char* get_attribute_type_name(const char* name) const = 0;
};

class ITransaction;

/// A scope of the database: the global scope (privacy 0) or a child made by
/// `IDatabase::create_scope`. A transaction sees the elements of its scope
/// and of the scope's ancestors, the more private shadowing the others.
class IScope : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Scope;

    virtual const char* get_id() const = 0;
    virtual std::uint8_t get_privacy_level() const = 0;
    /// The parent scope (a new reference), null for the global scope.
    virtual IScope* get_parent() const = 0;
    /// A new open transaction on the scope; null for a removed scope.
    virtual ITransaction* create_transaction() = 0;
};

/// The database component (present while the SDK runs).
class IDatabase : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Database;

    virtual IScope* get_global_scope() const = 0;
    /// A child scope of the parent (the global scope when null); null when
    /// the privacy level is not above the parent's.
    virtual IScope* create_scope(IScope* parent, std::uint8_t privacyLevel, bool temporary = false) = 0;
    virtual IScope* get_scope(const char* id) const = 0;
    /// 0 removed with its elements and child scopes; -1 unknown id or the
    /// global scope.
    virtual std::int32_t remove_scope(const char* id) = 0;
};

/// A transaction: a private overlay over its scope's committed elements,
/// merged by `commit` and dropped by `abort`. Once closed it refuses
/// everything.
class ITransaction : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Transaction;

    /// 0 merged; -3 closed; other codes only when scripted (nothing is
    /// merged then, and the transaction is closed).
    virtual std::int32_t commit() = 0;
    virtual void abort() = 0;
    virtual bool is_open() const = 0;
    virtual IScope* get_scope() const = 0;

    /// A new element of that type name, not stored, or new typed data of
    /// that type name (TypedData.h) whose references resolve in this
    /// transaction (a new reference); null for an unknown type name or a
    /// closed transaction.
    virtual IInterface* create(const char* typeName) = 0;
    /// 0 stored; -2 null element or empty name, -3 closed, -5 invalid
    /// privacy level, -6 element stored before, -7 element of another
    /// transaction, -9 the name holds a module or a definition.
    virtual std::int32_t store(IInterface* element, const char* name, std::uint8_t privacy = LOCAL_SCOPE) = 0;
    /// A read view of the visible element of that name, null when none.
    virtual const IInterface* access(const char* name) = 0;
    /// An editable private copy of the visible element (the same copy on
    /// later calls), null when none.
    virtual IInterface* edit(const char* name) = 0;
    /// 0 copied; -2 empty name, -3 closed, -4 no source element, -5 invalid
    /// privacy level, -9 the target holds a module or a definition.
    virtual std::int32_t copy(const char* source, const char* target, std::uint8_t privacy = LOCAL_SCOPE) = 0;
    /// 0 removed (at commit); -1 no visible element of that name (with
    /// `onlyLocalized`, none in the transaction's own scope), -3 closed.
    virtual std::int32_t remove(const char* name, bool onlyLocalized = false) = 0;
    /// Name under which a view's element is stored, null when none; valid
    /// while the view lives.
    virtual const char* name_of(const IInterface* element) const = 0;
};

} // namespace rsdk
