/*
 * Builds typed values from type names and presents them through reference-counted interfaces.
 * makeDataNode checks the bounds of a name and builds a tree of default nodes; makeDataView wraps
 * a node in the view class for its kind, and dataNodeOf leads from a view back to its node. A view
 * shares its node and does not copy it, so a write through one view shows in the others on that
 * node and in the structure, array or attribute that holds it. Values put into a container through
 * its view are copied, except interface members, which share the object. AttributeSet keeps such
 * trees by name and copies them deeply with itself.
 */
#include "platform/rsdk/src/TypedData.h"

#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/Transaction.h"

#include <algorithm>
#include <cmath>

namespace rsdk::impl {

namespace {

using Kind = DataNode::Kind;

std::shared_ptr<DataNode> simpleNode(Kind kind, const std::string& typeName)
{
    auto node = std::make_shared<DataNode>();
    node->kind = kind;
    node->typeName = typeName;
    return node;
}

// The number of floats set here is what VectorView later copies in and out, so it must match the
// interface makeDataView picks for the type.
std::shared_ptr<DataNode> vectorNode(const std::string& typeName, std::size_t size)
{
    auto node = simpleNode(Kind::Vector, typeName);
    node->floats.assign(size, 0.0f);
    return node;
}

// Members keep the order listed, which StructView::get_key exposes by index. Each member type must
// be one makeDataNode knows: an unknown one would leave a null entry, which clone dereferences.
std::shared_ptr<DataNode> structNode(const std::string& typeName,
                                     const std::vector<std::pair<std::string, std::string>>& members)
{
    auto node = simpleNode(Kind::Struct, typeName);
    for (const auto& [name, type] : members)
        node->entries.emplace_back(name, makeDataNode(type));
    return node;
}

/// "a,b,c" of "Enum<a,b,c>"; null when a name is empty or repeated.
std::shared_ptr<const std::vector<std::string>> enumValueNames(const std::string& list)
{
    auto names = std::make_shared<std::vector<std::string>>();
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        // For "a,b" the first round finds the comma at 1 and takes "a"; the second starts at 2,
        // finds no comma, takes "b" and returns.
        const std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // This catches an empty list as well as "a,,b" and a trailing comma as in "a,", so a list
        // that is returned holds at least one name.
        if (name.empty())
            return nullptr;
        for (const std::string& known : *names) {
            if (known == name)
                return nullptr;
        }
        names->push_back(name);
        if (comma == std::string::npos)
            return names;
        start = comma + 1;
    }
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The sizes are compared first because the unsigned subtraction would wrap around for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::shared_ptr<DataNode> DataNode::clone() const
{
    // The copy constructor duplicates only the pointers to children, so at this point both trees
    // share them. The loops then replace each child with its own clone. The enumeration names,
    // which are constant, and the interface object stay shared.
    auto copy = std::make_shared<DataNode>(*this);
    for (auto& entry : copy->entries)
        entry.second = entry.second->clone();
    for (auto& element : copy->elements)
        element = element->clone();
    return copy;
}

std::shared_ptr<DataNode> DataNode::entry(const std::string& key) const
{
    // A linear search in stored order. It returns the node itself, not a copy, so the caller can
    // change the value in place.
    for (const auto& [name, node] : entries) {
        if (name == key)
            return node;
    }
    return nullptr;
}

void DataNode::setNumber(double value)
{
    // Clamps before truncating towards zero: for Sint8, 300.7 becomes 127 and -3.9 becomes -3. NaN
    // has to be caught first, since it would pass through max and min unchanged and later reach a
    // cast to an integer.
    const auto integral = [&](double low, double high) {
        if (std::isnan(value))
            return 0.0;
        return std::trunc(std::min(std::max(value, low), high));
    };
    switch (kind) {
    case Kind::Boolean:
        // NaN compares unequal to zero, so it is stored as 1 here, unlike for the integer kinds.
        number = value != 0.0 ? 1.0 : 0.0;
        break;
    case Kind::Sint8:
        number = integral(-128.0, 127.0);
        break;
    case Kind::Sint32:
        number = integral(-2147483648.0, 2147483647.0);
        break;
    case Kind::Uint32:
        number = integral(0.0, 4294967295.0);
        break;
    case Kind::Float32:
        // Rounds to float precision at once, so get_number returns the same value that a float
        // reader sees.
        number = static_cast<float>(value);
        break;
    case Kind::Float64:
        number = value;
        break;
    // The other kinds ignore the call. That includes enumerations, whose view checks the index and
    // writes number itself.
    default:
        break;
    }
}

namespace {

/// Whether the array brackets of a type name nest at most `MaxDataNesting`
/// deep and make at most `MaxDataValues` elements together, counted from
/// the name alone before anything is made of it ("Float32[1000][1000]"
/// makes a million, a deferred or empty size counts one).
bool isWithinDataBounds(const std::string& typeName)
{
    std::size_t nesting = 0;
    std::size_t values = 1;
    std::size_t end = typeName.size();
    // Walks the brackets from the right, the outermost array first, and stops at the first
    // character that is not a closing bracket.
    while (end > 0 && typeName[end - 1] == ']') {
        const std::size_t open = typeName.rfind('[', end - 1);
        if (open == std::string::npos || ++nesting > MaxDataNesting)
            return false;
        // The text between the brackets: for "Float32[12]" end is 11 and open is 7, so two
        // characters, "12", are taken.
        const std::string size = typeName.substr(open + 1, end - open - 2);
        // A size that is not a plain number of at most six digits counts as one here and is
        // refused later by makeBoundedDataNode. The digit limit also keeps stoul from throwing.
        // Zero is raised to one, so values never becomes zero and the division below stays valid.
        const std::size_t length =
            size.empty() || size.size() > 6 || size.find_first_not_of("0123456789") != std::string::npos
                ? 1
                : std::max<std::size_t>(std::stoul(size), 1);
        // Dividing the limit avoids an overflow in the product. For "Float32[2000][1000]" the
        // right bracket makes values 1000; then 2000 exceeds 1048576 / 1000 = 1048 and the name is
        // refused.
        if (length > MaxDataValues / values)
            return false;
        values *= length;
        end = open;
    }
    return true;
}

// Declared ahead because the two functions call each other: makeDataNode checks the bounds and
// hands over to this one, which returns to makeDataNode for array elements and structure members.
std::shared_ptr<DataNode> makeBoundedDataNode(const std::string& typeName);

} // namespace

// The bounds are checked before any node exists, so an oversized name costs only the scan of its
// text.
std::shared_ptr<DataNode> makeDataNode(const std::string& typeName)
{
    return isWithinDataBounds(typeName) ? makeBoundedDataNode(typeName) : nullptr;
}

namespace {

std::shared_ptr<DataNode> makeBoundedDataNode(const std::string& typeName)
{
    static const std::map<std::string, Kind> simple = {
        {"Boolean", Kind::Boolean}, {"Sint8", Kind::Sint8},     {"Sint32", Kind::Sint32}, {"Uint32", Kind::Uint32},
        {"Float32", Kind::Float32}, {"Float64", Kind::Float64}, {"String", Kind::String}, {"Ref", Kind::Ref}};
    if (const auto found = simple.find(typeName); found != simple.end())
        return simpleNode(found->second, typeName);
    if (typeName == "Float32<2>")
        return vectorNode(typeName, 2);
    if (typeName == "Float32<3>" || typeName == "Color3")
        return vectorNode(typeName, 3);
    if (typeName == "Float32<4>" || typeName == "Color")
        return vectorNode(typeName, 4);
    if (typeName == "Section_plane") {
        return structNode(typeName, {{"origin", "Float32<3>"},
                                     {"normal", "Float32<3>"},
                                     {"clip_light", "Boolean"},
                                     {"disabled", "Boolean"}});
    }
    if (typeName == "Approx")
        return structNode(typeName, {{"method", "Sint8"}, {"const_u", "Float32"}, {"const_v", "Float32"}});
    if (typeName == "Map<Interface>")
        return simpleNode(Kind::Map, typeName);
    if (typeName == "Interface")
        return simpleNode(Kind::Interface, typeName);
    // The structures of module creation and MDLE export; annotation
    // blocks, expression lists and nested arrays are interface members.
    if (typeName == "Material_data") {
        return structNode(typeName, {{"material_name", "String"},
                                     {"prototype_name", "String"},
                                     {"parameters", "Interface"},
                                     {"annotations", "Interface"}});
    }
    if (typeName == "Parameter_data") {
        return structNode(typeName, {{"path", "String"},
                                     {"name", "String"},
                                     {"enforce_uniform", "Boolean"},
                                     {"annotations", "Interface"}});
    }
    if (typeName == "Variant_data") {
        return structNode(typeName, {{"variant_name", "String"},
                                     {"prototype_name", "String"},
                                     {"defaults", "Interface"},
                                     {"annotations", "Interface"}});
    }
    if (typeName == "Mdle_data") {
        return structNode(typeName, {{"prototype_name", "String"},
                                     {"defaults", "Interface"},
                                     {"thumbnail_path", "String"},
                                     {"user_files", "Interface"}});
    }
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. An array of enumerations ends in "]" and falls through to the array branch.
    if (typeName.rfind("Enum<", 0) == 0 && endsWith(typeName, ">")) {
        // Drops the five characters of "Enum<" and the closing bracket: "Enum<a,b>" has nine
        // characters, so three are taken, giving "a,b".
        auto names = enumValueNames(typeName.substr(5, typeName.size() - 6));
        if (!names)
            return nullptr;
        // The node's number starts at 0, so a new enumeration value stands at its first name.
        auto node = simpleNode(Kind::Enum, typeName);
        node->enumNames = std::move(names);
        return node;
    }
    if (endsWith(typeName, "]")) {
        // The last bracket pair is the outermost array: "Float32[2][3]" is three elements of type
        // "Float32[2]".
        const std::size_t open = typeName.rfind('[');
        if (open == std::string::npos || open == 0)
            return nullptr;
        const std::string elementType = typeName.substr(0, open);
        const std::string size = typeName.substr(open + 1, typeName.size() - open - 2);
        // Makes one element only to learn whether its type is known. An array of deferred or zero
        // length creates no elements, so without this an unknown element type such as in "Foo[]"
        // would go unnoticed.
        if (!makeDataNode(elementType))
            return nullptr;
        auto node = simpleNode(Kind::Array, typeName);
        node->elementType = elementType;
        if (!size.empty()) {
            if (size.size() > 6 || size.find_first_not_of("0123456789") != std::string::npos)
                return nullptr;
            node->fixedLength = true;
            const std::size_t length = std::stoul(size);
            // Each element gets a node of its own; with a shared one, a write to one element would
            // show in all of them.
            for (std::size_t i = 0; i < length; ++i)
                node->elements.push_back(makeDataNode(elementType));
        }
        return node;
    }
    return nullptr;
}

} // namespace

// Overwrites the target node in place, so views already open on it see the new value. Its children
// are replaced by the copies, so a view opened earlier on a member or element keeps the old node
// and no longer follows the target.
bool assignData(DataNode& target, const DataNode& source)
{
    if (target.typeName != source.typeName)
        return false;
    // The copy is complete before the target changes, which keeps the assignment correct when the
    // source is the target itself or shares nodes with it.
    const auto copy = source.clone();
    target = *copy;
    return true;
}

namespace {

/// What every data view holds.
class DataViewBase
{
public:
    DataViewBase(std::shared_ptr<DataNode> node, std::shared_ptr<const DataPlace> place)
        : m_node(std::move(node)), m_place(std::move(place))
    {
    }
    virtual ~DataViewBase() = default;
    const std::shared_ptr<DataNode>& node() const { return m_node; }
    const std::shared_ptr<const DataPlace>& place() const { return m_place; }

private:
    std::shared_ptr<DataNode> m_node;
    // May be null. Views hand it on to the member and element views they create, so that a
    // reference deep inside a structure is still checked against the element that holds it.
    std::shared_ptr<const DataPlace> m_place;
};

// The view keeps its node alive through shared ownership, so it stays usable after the attribute
// or array element it came from has been removed.
template<class I>
class DataView : public Object<I>, public DataViewBase
{
public:
    using DataViewBase::DataViewBase;
    const char* get_type_name() const override { return node()->typeName.c_str(); }
};

template<class I, class T>
class NumberView final : public DataView<I>
{
public:
    using DataView<I>::DataView;
    double get_number() const override { return this->node()->number; }
    void set_number(double value) override { this->node()->setNumber(value); }
    T get_value() const override
    {
        if constexpr (std::is_same_v<T, bool>)
            return this->node()->number != 0.0;
        else
            return static_cast<T>(this->node()->number);
    }
    void set_value(T value) override { this->node()->setNumber(static_cast<double>(value)); }
};

class PlainNumberView final : public DataView<INumber>
{
public:
    using DataView::DataView;
    double get_number() const override { return node()->number; }
    void set_number(double value) override { node()->setNumber(value); }
};

class StringView final : public DataView<IString>
{
public:
    using DataView::DataView;
    const char* get_c_str() const override { return node()->text.c_str(); }
    // Null is stored as an empty string, because assigning a null pointer to a string is
    // undefined. The pointer from get_c_str is valid only until the text changes.
    void set_c_str(const char* value) override { node()->text = value ? value : ""; }
};

class RefView final : public DataView<IRef>
{
public:
    using DataView::DataView;
    // A null or empty name clears the reference and counts as success. Otherwise the result is -2
    // if the transaction cannot supply the privacy level of the name and -4 if that level is too
    // high; both leave the old reference in place. Without a place or a transaction the name is
    // stored unchecked.
    std::int32_t set_reference(const char* name) override
    {
        if (!name || !*name) {
            node()->hasReference = false;
            node()->text.clear();
            return 0;
        }
        if (place() && place()->transaction) {
            Transaction* transaction = transactionOf(place()->transaction.get());
            std::uint8_t privacy = 0;
            if (!transaction || !transaction->privacyOf(name, privacy))
                return -2;
            // An element may refer only to elements of an equal or lower privacy level: held at
            // level 1, it accepts a target at 0 or 1 and refuses one at 2.
            if (privacy > place()->privacy)
                return -4;
        }
        node()->hasReference = true;
        node()->text = name;
        return 0;
    }
    const char* get_reference_name() const override
    {
        return node()->hasReference ? node()->text.c_str() : nullptr;
    }
};

// The node's number is the position in the list of names, so in "Enum<a,b,c>" the name b has the
// value 1. A failed set leaves the value as it was.
class EnumView final : public DataView<IEnum>
{
public:
    using DataView::DataView;
    std::int32_t get_value() const override { return static_cast<std::int32_t>(node()->number); }
    const char* get_value_by_name() const override
    {
        const auto index = static_cast<std::size_t>(node()->number);
        return index < node()->enumNames->size() ? (*node()->enumNames)[index].c_str() : "";
    }
    std::int32_t set_value(std::int32_t value) override
    {
        if (value < 0 || static_cast<std::size_t>(value) >= node()->enumNames->size())
            return -1;
        node()->number = value;
        return 0;
    }
    std::int32_t set_value_by_name(const char* name) override
    {
        const auto& names = *node()->enumNames;
        for (std::size_t i = 0; name && i < names.size(); ++i) {
            if (names[i] == name) {
                node()->number = static_cast<double>(i);
                return 0;
            }
        }
        return -1;
    }
};

// The caller's buffer must hold as many floats as the node: two, three or four, depending on the
// type. The length is not passed, so it cannot be checked here.
template<class I>
class VectorView final : public DataView<I>
{
public:
    using DataView<I>::DataView;
    void get_value(float* values) const override
    {
        const auto& floats = this->node()->floats;
        std::copy(floats.begin(), floats.end(), values);
    }
    void set_value(const float* values) override
    {
        auto& floats = this->node()->floats;
        std::copy(values, values + floats.size(), floats.begin());
    }
};

class StructView final : public DataView<IStructure>
{
public:
    using DataView::DataView;
    std::size_t get_length() const override { return node()->entries.size(); }
    const char* get_key(std::size_t index) const override
    {
        return index < node()->entries.size() ? node()->entries[index].first.c_str() : nullptr;
    }
    const IInterface* get_value(const char* key) const override { return member(key); }
    IInterface* get_value(const char* key) override { return member(key); }
    // Returns -1 for an unknown or null key and -2 for a value that is null, is not a data view or
    // has another type name. Null is refused for interface members too.
    std::int32_t set_value(const char* key, const IInterface* value) override
    {
        const auto found = key ? node()->entry(key) : nullptr;
        if (!found)
            return -1;
        if (!value)
            return -2;
        // An interface member takes any object and keeps a reference to it, so the caller and the
        // structure share it. This has to come before the data branch, which would refuse objects
        // that are not data views.
        if (found->kind == Kind::Interface) {
            found->object = Handle<const IInterface>::retained(value);
            return 0;
        }
        const auto source = dataNodeOf(value);
        return source && assignData(*found, *source) ? 0 : -2;
    }

private:
    // Returns a new reference in both branches. Null can mean either an unknown key or an
    // interface member that is not set yet. Other members come as a view on the stored node, so
    // writing to the view changes the structure directly.
    IInterface* member(const char* key) const
    {
        const auto found = key ? node()->entry(key) : nullptr;
        if (found && found->kind == Kind::Interface) {
            if (found->object)
                found->object->retain();
            return const_cast<IInterface*>(found->object.get());
        }
        return found ? makeDataView(found, place()) : nullptr;
    }
};

class ArrayView final : public DataView<IDynamic_array>
{
public:
    using DataView::DataView;
    std::size_t get_length() const override { return node()->elements.size(); }
    const IInterface* get_element(std::size_t index) const override { return element(index); }
    IInterface* get_element(std::size_t index) override { return element(index); }
    const char* get_element_type_name() const override { return node()->elementType.c_str(); }
    std::int32_t set_length(std::size_t length) override
    {
        if (node()->fixedLength)
            return -1;
        auto& elements = node()->elements;
        // Shrinks first and then appends default values one by one; a plain resize to a larger
        // length would leave null pointers behind. Going from 2 to 5 keeps the first two elements
        // and adds three.
        elements.resize(std::min(length, elements.size()));
        while (elements.size() < length)
            elements.push_back(makeDataNode(node()->elementType));
        return 0;
    }
    void clear() override
    {
        if (!node()->fixedLength)
            node()->elements.clear();
    }
    std::int32_t push_back(const IInterface* value) override
    {
        const auto source = dataNodeOf(value);
        if (node()->fixedLength || !source)
            return -1;
        if (source->typeName != node()->elementType)
            return -2;
        // Stores a copy, so later changes to the caller's value do not reach the array.
        node()->elements.push_back(source->clone());
        return 0;
    }
    std::int32_t set_element(std::size_t index, const IInterface* value) override
    {
        if (index >= node()->elements.size())
            return -1;
        const auto source = dataNodeOf(value);
        if (!source || source->typeName != node()->elementType)
            return -2;
        // Puts a new node in the slot instead of writing into the old one, so a view opened
        // earlier on this element keeps showing the old value.
        node()->elements[index] = source->clone();
        return 0;
    }

private:
    IInterface* element(std::size_t index) const
    {
        return index < node()->elements.size() ? makeDataView(node()->elements[index], place()) : nullptr;
    }
};

class MapView final : public DataView<IMap>
{
public:
    using DataView::DataView;
    std::size_t get_length() const override { return node()->entries.size(); }
    // Returns -1 for a null key or a value that is not a data view, and -2 if the key exists; an
    // existing entry is never replaced. The value is copied, so a map inserted into itself holds a
    // snapshot of its former content and not a cycle of ownership.
    std::int32_t insert(const char* key, const IInterface* value) override
    {
        const auto source = dataNodeOf(value);
        if (!key || !source)
            return -1;
        if (node()->entry(key))
            return -2;
        node()->entries.emplace_back(key, source->clone());
        return 0;
    }
    const IInterface* get_value(const char* key) const override
    {
        const auto found = key ? node()->entry(key) : nullptr;
        return found ? makeDataView(found, place()) : nullptr;
    }
};

} // namespace

IInterface* makeDataView(std::shared_ptr<DataNode> node, std::shared_ptr<const DataPlace> place)
{
    if (!node)
        return nullptr;
    switch (node->kind) {
    case Kind::Boolean:
        return new NumberView<IBoolean, bool>(std::move(node), std::move(place));
    case Kind::Sint8:
        return new PlainNumberView(std::move(node), std::move(place));
    case Kind::Sint32:
        return new NumberView<ISint32, std::int32_t>(std::move(node), std::move(place));
    case Kind::Uint32:
        return new NumberView<IUint32, std::uint32_t>(std::move(node), std::move(place));
    case Kind::Float32:
        return new NumberView<IFloat32, float>(std::move(node), std::move(place));
    case Kind::Float64:
        return new NumberView<IFloat64, double>(std::move(node), std::move(place));
    case Kind::String:
        return new StringView(std::move(node), std::move(place));
    case Kind::Ref:
        return new RefView(std::move(node), std::move(place));
    case Kind::Enum:
        return new EnumView(std::move(node), std::move(place));
    case Kind::Vector:
        // The colour types must be recognised by name before the sizes are tested, since Color has
        // four floats like Float32<4> and Color3 has three like Float32<3>.
        if (node->typeName == "Color")
            return new VectorView<IColor>(std::move(node), std::move(place));
        if (node->typeName == "Color3")
            return new VectorView<IColor3>(std::move(node), std::move(place));
        if (node->floats.size() == 2)
            return new VectorView<IFloat32_2>(std::move(node), std::move(place));
        if (node->floats.size() == 3)
            return new VectorView<IFloat32_3>(std::move(node), std::move(place));
        return new VectorView<IFloat32_4>(std::move(node), std::move(place));
    case Kind::Struct:
        return new StructView(std::move(node), std::move(place));
    case Kind::Array:
        return new ArrayView(std::move(node), std::move(place));
    case Kind::Map:
        return new MapView(std::move(node), std::move(place));
    // There is no view for this kind: the caller gets the stored object itself with an added
    // reference, or null while it is unset.
    case Kind::Interface:
        if (node->object)
            node->object->retain();
        return const_cast<IInterface*>(node->object.get());
    }
    return nullptr;
}

std::shared_ptr<DataNode> dataNodeOf(const IInterface* data)
{
    // Gives null for null and for objects that are not data views. The node returned is the live
    // one behind the view, so callers that want to keep the value clone it.
    const auto* view = dynamic_cast<const DataViewBase*>(data);
    return view ? view->node() : nullptr;
}

AttributeSet::AttributeSet(const AttributeSet& other)
{
    for (const auto& [name, node] : other.m_attributes)
        m_attributes.emplace(name, node->clone());
}

AttributeSet& AttributeSet::operator=(const AttributeSet& other)
{
    if (this != &other) {
        // The copy is built first and then moved in, so if cloning throws, the set keeps its old
        // attributes.
        AttributeSet copy(other);
        m_attributes = std::move(copy.m_attributes);
    }
    return *this;
}

std::shared_ptr<DataNode> AttributeSet::find(const std::string& name) const
{
    const auto found = m_attributes.find(name);
    return found == m_attributes.end() ? nullptr : found->second;
}

// The returned node is also the stored one, so the caller can fill in the value after creation. If
// the type name is refused, nothing is added and the name stays free.
std::shared_ptr<DataNode> AttributeSet::create(const std::string& name, const std::string& typeName)
{
    if (name.empty() || m_attributes.count(name))
        return nullptr;
    auto node = makeDataNode(typeName);
    if (node)
        m_attributes.emplace(name, node);
    return node;
}

bool AttributeSet::destroy(const std::string& name)
{
    // Only the set's hold on the node ends here; views that are still open keep it alive. The
    // result tells whether the name existed.
    return m_attributes.erase(name) > 0;
}

void AttributeSet::put(const std::string& name, std::shared_ptr<DataNode> node)
{
    // Stores the node itself without copying it, so a caller that keeps its pointer still writes
    // to the attribute. The node must not be null, since copying the set clones each one
    // unchecked.
    m_attributes[name] = std::move(node);
}

} // namespace rsdk::impl
