/*
 * Builds the value objects of each type kind and compares, copies and edits them. An object pairs
 * a public interface with a ValueHolder that keeps its type with aliases stripped; valueOf crosses
 * from the first to the second, and compareValues checks kind and type before an object looks at
 * another's contents. createDefaultValue recurses through element and field types, and the setters
 * compare types so that a value keeps matching its description. Arrays of atomic elements stay
 * packed and make element objects on demand, under a mutex of their own; other compounds hold one
 * object per component.
 */
#include "platform/rsdk/src/Values.h"

#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/TypeViews.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace rsdk::impl {

namespace {

// Needs nothing but operator<, and gives -1, 0 or 1. For floating-point values a NaN yields 0
// against any number, as both tests are false.
template<class T>
int order(const T& lhs, const T& rhs)
{
    return lhs < rhs ? -1 : (rhs < lhs ? 1 : 0);
}

// Joins the interface a caller sees with the ValueHolder the library works on. The kind is a
// template argument, so it is fixed per class and cannot drift from the interface the class
// implements.
template<class I, IValue::Kind K>
class ValueView : public Object<I>, public ValueHolder
{
public:
    explicit ValueView(TypeRef type) : ValueHolder(std::move(type)) {}
    IValue::Kind get_kind() const override { return K; }
    const IType* get_type() const override { return makeTypeView(typeDesc()); }
};

template<class I, IValue::Kind K, class T>
class ScalarValue final : public ValueView<I, K>
{
public:
    ScalarValue(TypeRef type, T value) : ValueView<I, K>(std::move(type)), m_value(value) {}
    T get_value() const override { return m_value; }
    void set_value(T value) override { m_value = value; }
    IValue* cloneValue() const override { return new ScalarValue(this->typeDesc(), m_value); }
    int compareValue(const ValueHolder& other) const override
    {
        // The unchecked cast holds because compareValues calls this only after kind and type were
        // found equal; a direct caller must ensure the same. The same goes for the casts in the
        // other compareValue methods.
        return order(m_value, static_cast<const ScalarValue&>(other).m_value);
    }

private:
    T m_value;
};

using BoolValue = ScalarValue<IValue_bool, IValue::VK_BOOL, bool>;
using IntValue = ScalarValue<IValue_int, IValue::VK_INT, std::int32_t>;
using FloatValue = ScalarValue<IValue_float, IValue::VK_FLOAT, float>;
using DoubleValue = ScalarValue<IValue_double, IValue::VK_DOUBLE, double>;

class StringValue final : public ValueView<IValue_string, IValue::VK_STRING>
{
public:
    StringValue(TypeRef type, std::string value) : ValueView(std::move(type)), m_value(std::move(value)) {}
    // The pointer goes into the object's own string, so it lasts until the next set_value or the
    // end of the object.
    const char* get_value() const override { return m_value.c_str(); }
    // Null is stored as the empty string, since assigning a null pointer to a std::string is
    // undefined.
    void set_value(const char* value) override { m_value = value ? value : ""; }
    IValue* cloneValue() const override { return new StringValue(typeDesc(), m_value); }
    int compareValue(const ValueHolder& other) const override
    {
        return order(m_value, static_cast<const StringValue&>(other).m_value);
    }

private:
    std::string m_value;
};

// Keeps the position in the type's value list and looks up code and name there, so two names
// sharing one code stay distinct by index though they compare as equal.
class EnumValue final : public ValueView<IValue_enum, IValue::VK_ENUM>
{
public:
    EnumValue(TypeRef type, std::size_t index) : ValueView(std::move(type)), m_index(index) {}
    std::int32_t get_value() const override
    {
        // The index can lie past the end when the enum type has no values at all, as index 0 is
        // accepted for it too; the code is then 0 and the name empty.
        return m_index < typeDesc()->values.size() ? typeDesc()->values[m_index].code : 0;
    }
    std::size_t get_index() const override { return m_index; }
    // Takes the first entry with the code: with codes 1, 4, 4 a set to 4 selects index 1. An
    // unknown code answers -1 and leaves the value as it was.
    std::int32_t set_value(std::int32_t code) override
    {
        const auto& values = typeDesc()->values;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].code == code) {
                m_index = i;
                return 0;
            }
        }
        return -1;
    }
    std::int32_t set_index(std::size_t index) override
    {
        if (index >= typeDesc()->values.size())
            return -1;
        m_index = index;
        return 0;
    }
    const char* get_name() const override
    {
        return m_index < typeDesc()->values.size() ? typeDesc()->values[m_index].name.c_str() : "";
    }
    IValue* cloneValue() const override { return new EnumValue(typeDesc(), m_index); }
    int compareValue(const ValueHolder& other) const override
    {
        return order(get_value(), static_cast<const EnumValue&>(other).get_value());
    }

private:
    std::size_t m_index;
};

// Holds one counted object per component. The getters hand out the component itself and not a
// copy, so a change made through it is a change of the compound.
template<class I, IValue::Kind K>
class CompoundValue : public ValueView<I, K>
{
public:
    CompoundValue(TypeRef type, std::vector<Handle<IValue>> items)
        : ValueView<I, K>(std::move(type)), m_items(std::move(items))
    {
    }
    std::size_t get_size() const override { return m_items.size(); }
    const IValue* get_value(std::size_t index) const override
    {
        // The caller gets a reference of its own, so the component outlives a later replacement in
        // the compound.
        return index < m_items.size() ? retained(m_items[index].get()) : nullptr;
    }
    IValue* get_value(std::size_t index) override
    {
        return index < m_items.size() ? retained(m_items[index].get()) : nullptr;
    }
    // Checks in a fixed order: -1 for a null value, -2 for an index past the end, -3 for a value
    // that is not the library's or has another type. Nothing is changed on a refusal.
    std::int32_t set_value(std::size_t index, IValue* value) override
    {
        if (!value)
            return -1;
        if (index >= m_items.size())
            return -2;
        const ValueHolder* holder = valueOf(value);
        // Holders carry stripped types, so the component type is stripped as well; otherwise a
        // field declared through an alias would refuse a value of the very type it names.
        if (!holder || compareTypes(holder->typeDesc(), stripAliases(componentType(this->typeDesc(), index))) != 0)
            return -3;
        // The object itself becomes the component, with a reference added. The caller may go on
        // changing it, and the compound sees the change.
        m_items[index] = Handle<IValue>::retained(value);
        return 0;
    }
    int compareValue(const ValueHolder& other) const override
    {
        const auto& items = static_cast<const CompoundValue&>(other).m_items;
        // Size decides before contents: an array of one 9 comes before an array of 1 and 2. It
        // also keeps the loop below within both vectors.
        if (const int sizes = order(m_items.size(), items.size()))
            return sizes;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (const int each = compareValues(m_items[i].get(), items[i].get()))
                return each;
        }
        return 0;
    }

protected:
    // Clones each item in turn, nested compounds included, so the copy shares no component with
    // the source. Relies on the items being non-null values of the library, as set_value demands
    // of what it takes.
    std::vector<Handle<IValue>> clonedItems() const
    {
        std::vector<Handle<IValue>> copies;
        copies.reserve(m_items.size());
        for (const auto& item : m_items)
            copies.emplace_back(valueOf(item.get())->cloneValue());
        return copies;
    }
    std::vector<Handle<IValue>> m_items;
};

/// Vectors, matrices and colours: components only.
template<class I, IValue::Kind K>
class PlainCompoundValue final : public CompoundValue<I, K>
{
public:
    using CompoundValue<I, K>::CompoundValue;
    IValue* cloneValue() const override { return new PlainCompoundValue(this->typeDesc(), this->clonedItems()); }
};

// One description for all makeFloat values and default colours, built on the first call; the
// initialisation of a local static is thread-safe.
const TypeRef& floatDesc()
{
    static const TypeRef type = simpleType(IType::TK_FLOAT);
    return type;
}

// Makes a separate object per position, as a shared one would let a change of one element show in
// the others.
std::vector<Handle<IValue>> defaults(const TypeRef& element, std::size_t count)
{
    std::vector<Handle<IValue>> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        items.emplace_back(createDefaultValue(element));
    return items;
}

/// Why an array of the type may not take the size (the scripted answer,
/// -1 an immediate size, -2 past the type bounds), 0 when it may.
std::int32_t sizeRefusal(const TypeDesc& type, std::size_t size)
{
    int scripted = 0;
    // A scripted answer other than 0 wins over the checks. A scripted 0 does not force success:
    // the size still has to pass the tests below.
    if (Library::get().takeScript("IValue_array::set_size", scripted) && scripted != 0)
        return scripted;
    if (type.immediate)
        return -1;
    // The elements are bounded as those of an array type of that size.
    if (!typeBoundsError(arrayType(type.element, size)).empty())
        return -2;
    return 0;
}

/// An array whose elements are values objects of their own (vectors,
/// structs, arrays, resources, distribution functions).
class ArrayValue final : public CompoundValue<IValue_array, IValue::VK_ARRAY>
{
public:
    using CompoundValue::CompoundValue;
    // Elements below both the old and the new size keep their objects. Shrinking lets go of the
    // tail, growing appends defaults: from 2 to 5 adds three.
    std::int32_t set_size(std::size_t size) override
    {
        if (const std::int32_t refused = sizeRefusal(*typeDesc(), size))
            return refused;
        if (size < m_items.size())
            m_items.resize(size);
        while (m_items.size() < size)
            m_items.emplace_back(createDefaultValue(typeDesc()->element));
        return 0;
    }
    IValue* cloneValue() const override { return new ArrayValue(typeDesc(), clonedItems()); }
};

/// An array that can take an element's contents rather than the element.
class ElementCopies
{
public:
    virtual ~ElementCopies() = default;
    /// `set_value` without a reference kept on the value.
    virtual std::int32_t copyElement(std::size_t index, IValue* value) = 0;
};

// The element a packed array keeps of an element value, and how two kept
// elements are ordered (as the element values would be).
template<class I, IValue::Kind K, class T>
T storedOf(const ScalarValue<I, K, T>& value)
{
    return value.get_value();
}

// The index is kept and not the code, because an EnumValue is made again from an index and a code
// may belong to several entries.
std::size_t storedOf(const EnumValue& value)
{
    return value.get_index();
}

std::string storedOf(const StringValue& value)
{
    return value.get_value();
}

// For a std::size_t the plain overload below is chosen, since a non-template wins over a template
// that matches equally well. Packed arrays use that type for enum elements alone.
template<class T>
int orderStored(const TypeDesc&, const T& lhs, const T& rhs)
{
    return order(lhs, rhs);
}

/// Enum elements are kept by index and ordered by code.
int orderStored(const TypeDesc& element, std::size_t lhs, std::size_t rhs)
{
    // An index without an entry counts as code 0, matching EnumValue::get_value, so packed and
    // single values order alike.
    const auto code = [&](std::size_t index) { return index < element.values.size() ? element.values[index].code : 0; };
    return order(code(lhs), code(rhs));
}

/// Whether something besides the holder refers to the object.
bool heldElsewhere(const IInterface* object)
{
    // The count is read from what release answers after a matching retain. With the array as sole
    // holder that is 1, with one caller besides it is 2.
    object->retain();
    return object->release() > 1;
}

/// An array of an atomic element type (bool, int, enum, float, double,
/// string): the elements are kept packed, and an element value object is
/// made only when one is asked for (`get_value`) or handed in
/// (`set_value`). Such an object is the element from then on, as in an
/// array of element objects: what is done through it is done to the
/// array. Once nothing but the array holds it, it may go back into the
/// packed elements, which nobody can tell.
template<class Element, class Stored>
class PackedArrayValue final : public ValueView<IValue_array, IValue::VK_ARRAY>, public ElementCopies
{
public:
    // The base is initialised first, so typeDesc() is usable here. The element type is stripped
    // once, to serve both the objects made later and the type test in refusal.
    PackedArrayValue(TypeRef type, std::vector<Stored> elements)
        : ValueView(std::move(type)), m_element(stripAliases(typeDesc()->element)), m_packed(std::move(elements))
    {
    }

    std::size_t get_size() const override { return m_packed.size(); }
    const IValue* get_value(std::size_t index) const override
    {
        // Locked though the method is const: asking for an element may create its object and may
        // fold others back.
        std::lock_guard lock(m_mutex);
        return index < m_packed.size() ? retained(objectAt(index)) : nullptr;
    }
    IValue* get_value(std::size_t index) override
    {
        std::lock_guard lock(m_mutex);
        // The caller's reference is added while the lock is held. After unlocking, a fold on
        // another thread could destroy an object that only the array holds.
        return index < m_packed.size() ? retained(objectAt(index)) : nullptr;
    }
    std::int32_t set_value(std::size_t index, IValue* value) override
    {
        const std::int32_t refused = refusal(index, value);
        if (refused != 0)
            return refused;
        std::lock_guard lock(m_mutex);
        // An object set at two positions is referred to by both entries, so a fold sees it as held
        // elsewhere and leaves it shared.
        keep(index, Handle<IValue>::retained(value));
        return 0;
    }
    std::int32_t set_size(std::size_t size) override
    {
        if (const std::int32_t refused = sizeRefusal(*typeDesc(), size))
            return refused;
        std::lock_guard lock(m_mutex);
        // New slots are value-initialised: 0, false, an empty string or enum index 0, the same
        // defaults createDefaultValue gives.
        m_packed.resize(size);
        // Objects past the new end must go too. Otherwise, after going from 5 to 2 and back to 5,
        // a leftover object would bring back the old element 3 in place of a default.
        for (auto object = m_objects.begin(); object != m_objects.end();)
            object = object->first >= size ? m_objects.erase(object) : std::next(object);
        return 0;
    }
    IValue* cloneValue() const override
    {
        std::lock_guard lock(m_mutex);
        std::vector<Stored> copies;
        copies.reserve(m_packed.size());
        // Reads through storedAt, because a packed slot may be out of date while the element has
        // an object. The copy starts with no element objects.
        for (std::size_t i = 0; i < m_packed.size(); ++i)
            copies.push_back(storedAt(i));
        return new PackedArrayValue(typeDesc(), std::move(copies));
    }
    int compareValue(const ValueHolder& otherHolder) const override
    {
        const auto& other = static_cast<const PackedArrayValue&>(otherHolder);
        // Must come before the lock, which would otherwise lock the same mutex twice.
        if (&other == this)
            return 0;
        // Takes both mutexes with deadlock avoidance, so two threads may compare the same pair in
        // opposite order.
        std::scoped_lock lock(m_mutex, other.m_mutex);
        if (const int sizes = order(m_packed.size(), other.m_packed.size()))
            return sizes;
        for (std::size_t i = 0; i < m_packed.size(); ++i) {
            if (const int each = orderStored(*m_element, storedAt(i), other.storedAt(i)))
                return each;
        }
        return 0;
    }

    std::int32_t copyElement(std::size_t index, IValue* value) override
    {
        const std::int32_t refused = refusal(index, value);
        if (refused != 0)
            return refused;
        std::lock_guard lock(m_mutex);
        // The element's object has to go, since storedAt prefers it to the packed slot and would
        // hide the new contents. Whoever still holds that object is no longer connected to the
        // array. The value may be that very object, so the caller must hold a reference across the
        // call.
        m_objects.erase(index);
        m_packed[index] = storedOf(*dynamic_cast<const Element*>(value));
        return 0;
    }

private:
    /// What `set_value` answers before it sets anything.
    std::int32_t refusal(std::size_t index, IValue* value) const
    {
        if (!value)
            return -1;
        if (index >= m_packed.size())
            return -2;
        const ValueHolder* holder = valueOf(value);
        // The cast to Element is tested here so that storedAt, fold and copyElement can
        // dereference theirs without a test.
        if (!holder || compareTypes(holder->typeDesc(), m_element) != 0 || !dynamic_cast<const Element*>(value))
            return -3;
        return 0;
    }
    /// The element as kept, through its object when it has one.
    Stored storedAt(std::size_t index) const
    {
        // Spares a hash lookup per element when a whole array is cloned or compared and no element
        // has an object.
        if (!m_objects.empty()) {
            const auto object = m_objects.find(index);
            if (object != m_objects.end())
                return storedOf(*dynamic_cast<const Element*>(object->second.get()));
        }
        return m_packed[index];
    }
    /// The element's object, made when it has none.
    IValue* objectAt(std::size_t index) const
    {
        const auto object = m_objects.find(index);
        if (object != m_objects.end())
            return object->second.get();
        // The new object starts from the packed contents. From here on the map entry is what
        // counts for this element.
        return keep(index, Handle<IValue>(new Element(m_element, m_packed[index])));
    }
    IValue* keep(std::size_t index, Handle<IValue> object) const
    {
        // Folds before the new object is entered. A freshly made one is held by the array alone
        // until get_value adds the caller's reference, so a fold after the insertion would destroy
        // it and leave the returned pointer dangling.
        if (m_objects.size() >= m_foldAt)
            fold();
        // Taken before the move below empties the handle.
        IValue* kept = object.get();
        m_objects[index] = std::move(object);
        return kept;
    }
    /// Takes the objects nobody else holds back into the packed elements;
    /// the next fold waits until the objects held have doubled, so that
    /// folding costs a constant per object made.
    void fold() const
    {
        for (auto object = m_objects.begin(); object != m_objects.end();) {
            if (heldElsewhere(object->second.get())) {
                ++object;
                continue;
            }
            // Written back before the erase, which drops the last reference to the object.
            m_packed[object->first] = storedOf(*dynamic_cast<const Element*>(object->second.get()));
            object = m_objects.erase(object);
        }
        // With 50 objects still held the next fold comes at 100; with 10 held it comes at 64, the
        // lower limit. A loop that reads each element and lets go of it thus keeps at most 64
        // objects alive, however long the array.
        m_foldAt = std::max<std::size_t>(FirstFold, 2 * m_objects.size());
    }

    static constexpr std::size_t FirstFold = 64;
    TypeRef m_element;
    /// Changed by a fold on reading too: the packed elements and the
    /// element objects are the array's one state, under the mutex.
    mutable std::vector<Stored> m_packed;
    // Sparse, by element index. While an entry exists its object is the element, and the packed
    // slot of that index may be stale until a fold writes it back.
    mutable std::unordered_map<std::size_t, Handle<IValue>> m_objects;
    mutable std::size_t m_foldAt = FirstFold;
    // Not recursive: the public methods lock it, while storedAt, objectAt, keep and fold expect it
    // held and must not lock again.
    mutable std::mutex m_mutex;
};

/// An array value of the type (stripped) holding `count` default elements,
/// packed when its elements are atomic.
IValue* makeArray(const TypeRef& type, std::size_t count)
{
    const TypeRef element = stripAliases(type->element);
    // A null element type is turned into a kind with no case here, so it reaches the default
    // branch without being dereferenced.
    switch (element ? element->kind : IType::TK_ALIAS) {
    case IType::TK_BOOL:
        // Elements of a std::vector<bool> can share a machine word, so even writes to different
        // positions need the array's mutex.
        return new PackedArrayValue<BoolValue, bool>(type, std::vector<bool>(count));
    case IType::TK_INT:
        return new PackedArrayValue<IntValue, std::int32_t>(type, std::vector<std::int32_t>(count));
    case IType::TK_ENUM:
        // The zeros are indices: a new element is the first entry of the enum, whatever its code.
        return new PackedArrayValue<EnumValue, std::size_t>(type, std::vector<std::size_t>(count));
    case IType::TK_FLOAT:
        return new PackedArrayValue<FloatValue, float>(type, std::vector<float>(count));
    case IType::TK_DOUBLE:
        return new PackedArrayValue<DoubleValue, double>(type, std::vector<double>(count));
    case IType::TK_STRING:
        return new PackedArrayValue<StringValue, std::string>(type, std::vector<std::string>(count));
    default:
        return new ArrayValue(type, defaults(type->element, count));
    }
}

// Items stand in the order of the type's fields, and names are mapped to those positions, so
// access by name and by index reach the same object.
class StructValue final : public CompoundValue<IValue_struct, IValue::VK_STRUCT>
{
public:
    using CompoundValue::CompoundValue;
    const IValue* get_field(const char* name) const override
    {
        const std::int64_t index = fieldIndex(name);
        return index < 0 ? nullptr : CompoundValue::get_value(static_cast<std::size_t>(index));
    }
    std::int32_t set_field(const char* name, IValue* value) override
    {
        const std::int64_t index = fieldIndex(name);
        // The name is looked up first: an unknown or null name answers -2 even when the value is
        // null. With a known name the codes are those of set_value by index.
        return index < 0 ? -2 : set_value(static_cast<std::size_t>(index), value);
    }
    IValue* cloneValue() const override { return new StructValue(typeDesc(), clonedItems()); }

private:
    std::int64_t fieldIndex(const char* name) const
    {
        if (!name)
            return -1;
        const auto found = typeDesc()->fieldsByName.find(name);
        return found == typeDesc()->fieldsByName.end() ? -1 : static_cast<std::int64_t>(found->second);
    }
};

class InvalidDfValue final : public ValueView<IValue_invalid_df, IValue::VK_INVALID_DF>
{
public:
    using ValueView::ValueView;
    IValue* cloneValue() const override { return new InvalidDfValue(typeDesc()); }
    // There is no state beyond the type, and types were compared before, so two such values are
    // equal.
    int compareValue(const ValueHolder&) const override { return 0; }
};

// Keeps apart a resource with no value and one whose value is an empty string: get_value answers
// null for the first, and cloning passes that null on.
template<class I, IValue::Kind K>
class ResourceValue final : public ValueView<I, K>
{
public:
    ResourceValue(TypeRef type, const char* value)
        : ValueView<I, K>(std::move(type)), m_set(value != nullptr), m_value(value ? value : "")
    {
    }
    const char* get_value() const override { return m_set ? m_value.c_str() : nullptr; }
    std::int32_t set_value(const char* value) override
    {
        m_set = value != nullptr;
        // Cleared along with the flag, so that two unset resources compare as equal whatever they
        // held before.
        m_value = value ? value : "";
        return 0;
    }
    IValue* cloneValue() const override { return new ResourceValue(this->typeDesc(), get_value()); }
    int compareValue(const ValueHolder& other) const override
    {
        const auto& that = static_cast<const ResourceValue&>(other);
        // An unset resource comes before a set one, even one set to the empty string.
        if (const int set = order(m_set, that.m_set))
            return set;
        return order(m_value, that.m_value);
    }

private:
    bool m_set;
    std::string m_value;
};

} // namespace

IValue* makeBool(bool value)
{
    return new BoolValue(simpleType(IType::TK_BOOL), value);
}

IValue* makeInt(std::int32_t value)
{
    return new IntValue(simpleType(IType::TK_INT), value);
}

IValue* makeFloat(float value)
{
    return new FloatValue(floatDesc(), value);
}

IValue* makeDouble(double value)
{
    return new DoubleValue(simpleType(IType::TK_DOUBLE), value);
}

IValue* makeString(const char* value)
{
    return new StringValue(simpleType(IType::TK_STRING), value ? value : "");
}

IValue* makeEnum(const TypeRef& type, std::size_t index)
{
    const TypeRef stripped = stripAliases(type);
    // Index 0 is let through for an enum without values, as in createDefaultValue. With three
    // values, 0 to 2 are accepted and 3 gives null; with none, 0 is accepted and 1 gives null.
    if (!stripped || stripped->kind != IType::TK_ENUM || (index >= stripped->values.size() && index != 0))
        return nullptr;
    return new EnumValue(stripped, index);
}

IValue* makeColor(float red, float green, float blue)
{
    std::vector<Handle<IValue>> items;
    items.emplace_back(makeFloat(red));
    items.emplace_back(makeFloat(green));
    items.emplace_back(makeFloat(blue));
    return new PlainCompoundValue<IValue_color, IValue::VK_COLOR>(simpleType(IType::TK_COLOR), std::move(items));
}

// A null value makes an unset resource and is no error; null comes back for a null type or one
// that is not a resource kind.
IValue* makeResource(const TypeRef& typeIn, const char* value)
{
    const TypeRef type = stripAliases(typeIn);
    if (!type)
        return nullptr;
    switch (type->kind) {
    case IType::TK_TEXTURE:
        return new ResourceValue<IValue_texture, IValue::VK_TEXTURE>(type, value);
    case IType::TK_LIGHT_PROFILE:
        return new ResourceValue<IValue_light_profile, IValue::VK_LIGHT_PROFILE>(type, value);
    case IType::TK_BSDF_MEASUREMENT:
        return new ResourceValue<IValue_bsdf_measurement, IValue::VK_BSDF_MEASUREMENT>(type, value);
    default:
        return nullptr;
    }
}

IValue* createDefaultValue(const TypeRef& typeIn)
{
    const TypeRef type = stripAliases(typeIn);
    if (!type)
        return nullptr;
    switch (type->kind) {
    case IType::TK_ALIAS:
        return nullptr;
    case IType::TK_BOOL:
        return new BoolValue(type, false);
    case IType::TK_INT:
        return new IntValue(type, 0);
    case IType::TK_ENUM:
        return new EnumValue(type, 0);
    case IType::TK_FLOAT:
        return new FloatValue(type, 0.0f);
    case IType::TK_DOUBLE:
        return new DoubleValue(type, 0.0);
    case IType::TK_STRING:
        return new StringValue(type, std::string());
    case IType::TK_VECTOR:
        return new PlainCompoundValue<IValue_vector, IValue::VK_VECTOR>(type, defaults(type->element, type->size));
    case IType::TK_MATRIX:
        return new PlainCompoundValue<IValue_matrix, IValue::VK_MATRIX>(type, defaults(type->element, type->size));
    case IType::TK_COLOR:
        return new PlainCompoundValue<IValue_color, IValue::VK_COLOR>(type, defaults(floatDesc(), 3));
    case IType::TK_ARRAY:
        // An array whose size is not part of its type starts empty and is sized later through
        // set_size; an immediate size of 4 gives four defaults at once.
        return makeArray(type, type->immediate ? type->size : 0);
    case IType::TK_STRUCT: {
        std::vector<Handle<IValue>> fields;
        // The order has to follow type->fields, as StructValue finds and type-checks its items by
        // position.
        for (const auto& field : type->fields)
            fields.emplace_back(createDefaultValue(field.type));
        return new StructValue(type, std::move(fields));
    }
    case IType::TK_TEXTURE:
    case IType::TK_LIGHT_PROFILE:
    case IType::TK_BSDF_MEASUREMENT:
        return makeResource(type, nullptr);
    case IType::TK_BSDF:
    case IType::TK_HAIR_BSDF:
    case IType::TK_EDF:
    case IType::TK_VDF:
        return new InvalidDfValue(type);
    }
    return nullptr;
}

std::int32_t setElementCopy(IValue_array& array, std::size_t index, IValue* value)
{
    // Reaches the side interface from the public one. An array without packed elements does not
    // have it, and takes the value itself by set_value, with a reference kept.
    if (auto* copies = dynamic_cast<ElementCopies*>(&array))
        return copies->copyElement(index, value);
    return array.set_value(index, value);
}

const ValueHolder* valueOf(const IInterface* value)
{
    // A null pointer gives null, which the callers here use as their only test for both null and
    // foreign values.
    return dynamic_cast<const ValueHolder*>(value);
}

int compareValues(const IValue* lhs, const IValue* rhs)
{
    const ValueHolder* left = valueOf(lhs);
    const ValueHolder* right = valueOf(rhs);
    // Anything that is not a value of the library comes before one that is, and two such pointers
    // count as equal even when they differ.
    if (!left || !right)
        return left ? 1 : (right ? -1 : 0);
    // The kind decides before any contents, so int 5 and float 1 are ordered by their kinds alone.
    // Equal kind and type together ensure both sides are of one class, packed arrays included, as
    // makeArray picks the class by element type.
    if (const int kinds = order(lhs->get_kind(), rhs->get_kind()))
        return kinds;
    if (const int types = compareTypes(left->typeDesc(), right->typeDesc()))
        return types;
    return left->compareValue(*right);
}

} // namespace rsdk::impl
