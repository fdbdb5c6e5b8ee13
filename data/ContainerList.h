#pragma once

#include <iterator>
#include <type_traits>

#include "data/ContainerListBase.h"

namespace Ptv::Data {

namespace Private {
template <typename T>
concept HasClassXmlName = requires { T::classXmlName(); };

/// Creates a T when the name equals T's class element name.
template <typename T>
BaseObject* createByName(QStringView elementName)
{
    if constexpr (!std::is_abstract_v<T> && HasClassXmlName<T>) {
        const QString& name = T::classXmlName().name;
        if (elementName.size() == name.size() && elementName == name)
            return new T();
    }
    return nullptr;
}

/// Iterator over a child list yielding typed pointers.
template <typename T, typename Base>
class TypedIterator
{
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T**;
    using reference = T*;

    TypedIterator() = default;
    explicit TypedIterator(Base base)
        : m_base(base)
    {
    }
    T* operator*() const { return static_cast<T*>(*m_base); }
    TypedIterator& operator++()
    {
        ++m_base;
        return *this;
    }
    TypedIterator operator++(int)
    {
        TypedIterator copy = *this;
        ++m_base;
        return copy;
    }
    TypedIterator& operator--()
    {
        --m_base;
        return *this;
    }
    TypedIterator operator--(int)
    {
        TypedIterator copy = *this;
        --m_base;
        return copy;
    }
    bool operator==(const TypedIterator& other) const { return m_base == other.m_base; }
    Base base() const { return m_base; }

private:
    Base m_base{};
};
} // namespace Private

/// List of T children. Its `createChild` makes a T for T's class element
/// name (`T::classXmlName()`), and null for every other name or when T is
/// abstract (the XML reader then asks the data factories).
template <typename T>
class ContainerList : public ContainerListBase
{
public:
    using ItemType = T;
    using typed_iterator = Private::TypedIterator<T, ContainerListBase::const_iterator>;

    BaseObject* createChild(QStringView elementName) const override
    {
        return Private::createByName<T>(elementName);
    }

    /// Typed view of the children, in order.
    struct Items
    {
        const ContainerList* list;
        typed_iterator begin() const { return typed_iterator(list->ContainerListBase::begin()); }
        typed_iterator end() const { return typed_iterator(list->ContainerListBase::end()); }
    };
    Items items() const { return Items{this}; }

    T* itemAt(std::size_t index) const { return static_cast<T*>(at(index)); }
};

} // namespace Ptv::Data
