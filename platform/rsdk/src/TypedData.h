#pragma once

// Typed data of the stand-in: one value tree type (`DataNode`) behind every
// typed-data interface, the views that present it, and the attribute sets
// of elements.

#include "platform/rsdk/Database.h"
#include "platform/rsdk/TypedData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rsdk::impl {

/// One typed value. Structures and maps keep their members as entries,
/// arrays their elements; the type name says everything about the shape.
struct DataNode
{
    enum class Kind { Boolean, Sint8, Sint32, Uint32, Float32, Float64, String, Ref, Enum, Vector, Struct, Array, Map, Interface };

    Kind kind = Kind::Boolean;
    std::string typeName;
    /// Numbers (bool 0 or 1) and the code of an enumeration.
    double number = 0.0;
    /// A string, or the element name of a reference.
    std::string text;
    bool hasReference = false;
    /// Vectors and colours.
    std::vector<float> floats;
    /// Value names of an enumeration type.
    std::shared_ptr<const std::vector<std::string>> enumNames;
    /// Members of a structure (fixed, in type order) or entries of a map.
    std::vector<std::pair<std::string, std::shared_ptr<DataNode>>> entries;
    /// An interface member ("Interface"): any object, shared by copies;
    /// null while unset.
    Handle<const IInterface> object;
    /// Elements of an array.
    std::string elementType;
    bool fixedLength = false;
    std::vector<std::shared_ptr<DataNode>> elements;

    /// A deep copy.
    std::shared_ptr<DataNode> clone() const;
    /// The member or map entry of that key, null for none.
    std::shared_ptr<DataNode> entry(const std::string& key) const;
    /// Writes a number, converted to the node's type (booleans 0 or 1,
    /// integers truncated and clamped, NaN as 0 for them).
    void setNumber(double value);
};

/// The most array brackets a typed-data type name may hold, and the most
/// elements its arrays may make together: a name past either (as a scene
/// file may write it) makes nothing.
inline constexpr std::size_t MaxDataNesting = 16;
inline constexpr std::size_t MaxDataValues = std::size_t(1) << 20;

/// A new value of the type with its default, null for an unknown type name
/// or one past the bounds.
std::shared_ptr<DataNode> makeDataNode(const std::string& typeName);
/// Copies the value of `source` into `target` when both have the same type
/// name; false otherwise.
bool assignData(DataNode& target, const DataNode& source);

/// Where a value lives: the transaction it is reached through and the
/// privacy level of the scope of the element holding it (for references).
struct DataPlace
{
    Handle<ITransaction> transaction;
    std::uint8_t privacy = 0;
};

/// A view of the node (a new reference) answering the interfaces of its
/// type.
IInterface* makeDataView(std::shared_ptr<DataNode> node, std::shared_ptr<const DataPlace> place);
/// The node behind a view of the stand-in, null for anything else.
std::shared_ptr<DataNode> dataNodeOf(const IInterface* data);

/// The attributes of an element: copied deeply with it.
class AttributeSet
{
public:
    AttributeSet() = default;
    AttributeSet(const AttributeSet& other);
    AttributeSet& operator=(const AttributeSet& other);
    AttributeSet(AttributeSet&&) = default;
    AttributeSet& operator=(AttributeSet&&) = default;

    std::shared_ptr<DataNode> find(const std::string& name) const;
    /// Null when the name is taken or the type unknown.
    std::shared_ptr<DataNode> create(const std::string& name, const std::string& typeName);
    bool destroy(const std::string& name);
    /// Puts a node under a name, replacing what was there.
    void put(const std::string& name, std::shared_ptr<DataNode> node);
    const std::map<std::string, std::shared_ptr<DataNode>>& all() const { return m_attributes; }

private:
    std::map<std::string, std::shared_ptr<DataNode>> m_attributes;
};

} // namespace rsdk::impl
