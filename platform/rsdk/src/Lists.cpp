/*
 * Implements the list and array objects handed to callers: types, annotation blocks and strings.
 * The two named lists pair a vector, which gives order and access by index, with a hash index from
 * name to position, and lookups by name go through that index to the access by index. Both parts
 * have to change together. An index out of range or an unknown name gives null or -1.
 */
#include "platform/rsdk/src/Lists.h"

#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/TypeViews.h"

#include <unordered_map>

namespace rsdk::impl {

namespace {

/// The position of the first entry of each name: lookups by name cost the
/// same whatever the length of a list.
template<class Entries, class NameOf>
std::unordered_map<std::string, std::size_t> indexByName(const Entries& entries, NameOf nameOf)
{
    std::unordered_map<std::string, std::size_t> index;
    index.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        index.emplace(nameOf(entries[i]), i);
    return index;
}

// The result is signed so that -1 can stand for a null or unknown name; callers test for it before
// casting back to an unsigned position.
std::int64_t findIndex(const std::unordered_map<std::string, std::size_t>& index, const char* name)
{
    if (!name)
        return -1;
    const auto found = index.find(name);
    return found == index.end() ? -1 : static_cast<std::int64_t>(found->second);
}

class TypeList final : public Object<IType_list>
{
public:
    TypeList() = default;
    explicit TypeList(std::vector<NamedType> entries)
        : m_entries(std::move(entries)), m_index(indexByName(m_entries, [](const NamedType& e) { return e.name; }))
    {
    }

    std::size_t get_size() const override { return m_entries.size(); }
    std::int64_t get_index(const char* name) const override { return findIndex(m_index, name); }
    const char* get_name(std::size_t index) const override
    {
        return index < m_entries.size() ? m_entries[index].name.c_str() : nullptr;
    }
    // Makes a view for the stored type on each call, unlike the annotation list, which hands out
    // the block it holds.
    const IType* get_type(std::size_t index) const override
    {
        return index < m_entries.size() ? makeTypeView(m_entries[index].type) : nullptr;
    }
    const IType* get_type(const char* name) const override
    {
        const std::int64_t index = get_index(name);
        return index < 0 ? nullptr : get_type(static_cast<std::size_t>(index));
    }
    // Gives -1 for a null name or a type without a description and -2 for a name already in the
    // list. Unlike the constructor, which keeps repeated names, this refuses them.
    std::int32_t add_type(const char* name, const IType* type) override
    {
        TypeRef desc = descOf(type);
        if (!name || !desc)
            return -1;
        // The size before the push is the new entry's position. The insert also serves as the test
        // for duplicates, so a refused name leaves both parts untouched.
        if (!m_index.emplace(name, m_entries.size()).second)
            return -2;
        m_entries.push_back({name, std::move(desc)});
        return 0;
    }

private:
    std::vector<NamedType> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

class AnnotationList final : public Object<IAnnotation_list>
{
public:
    using Entry = std::pair<std::string, Handle<const IAnnotation_block>>;
    explicit AnnotationList(std::vector<Entry> entries)
        : m_entries(std::move(entries)), m_index(indexByName(m_entries, [](const Entry& e) { return e.first; }))
    {
    }

    std::size_t get_size() const override { return m_entries.size(); }
    const char* get_name(std::size_t index) const override
    {
        return index < m_entries.size() ? m_entries[index].first.c_str() : nullptr;
    }
    // Returns the stored block with a new reference, so the caller can release it without
    // affecting the list.
    const IAnnotation_block* get_annotation_block(std::size_t index) const override
    {
        return index < m_entries.size() ? retained(m_entries[index].second.get()) : nullptr;
    }
    const IAnnotation_block* get_annotation_block(const char* name) const override
    {
        const std::int64_t index = findIndex(m_index, name);
        return index < 0 ? nullptr : get_annotation_block(static_cast<std::size_t>(index));
    }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, std::size_t> m_index;
};

class StringElement final : public Object<IString>
{
public:
    explicit StringElement(std::string text) : m_text(std::move(text)) {}
    const char* get_type_name() const override { return "String"; }
    const char* get_c_str() const override { return m_text.c_str(); }
    // Null is stored as an empty text, so get_c_str() never returns null.
    void set_c_str(const char* value) override { m_text = value ? value : ""; }

private:
    std::string m_text;
};

// Builds its string objects once, from copies of the texts, and then hands out those same objects
// with a new reference each time.
class StringArray final : public Object<IArray>
{
public:
    explicit StringArray(const std::vector<std::string>& texts)
    {
        m_elements.reserve(texts.size());
        for (const std::string& text : texts)
            m_elements.emplace_back(new StringElement(text));
    }
    const char* get_type_name() const override { return "String[]"; }
    std::size_t get_length() const override { return m_elements.size(); }
    const IInterface* get_element(std::size_t index) const override
    {
        return index < m_elements.size() ? retained(m_elements[index].get()) : nullptr;
    }

private:
    std::vector<Handle<IString>> m_elements;
};

} // namespace

IType_list* makeTypeList()
{
    return new TypeList();
}

IType_list* makeTypeList(std::vector<NamedType> entries)
{
    return new TypeList(std::move(entries));
}

IAnnotation_list* makeAnnotationList(std::vector<std::pair<std::string, Handle<const IAnnotation_block>>> blocks)
{
    return new AnnotationList(std::move(blocks));
}

IArray* makeStringArray(const std::vector<std::string>& texts)
{
    return new StringArray(texts);
}

} // namespace rsdk::impl
