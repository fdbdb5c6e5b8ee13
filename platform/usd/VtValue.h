#pragma once

#include "platform/usd/TfType.h"

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace Ptv::Usd {

/// A type-erased, immutable value of any copyable type. Copies share the
/// held value. `Get` answers the held value only for the exact type held.
class VtValue
{
public:
    VtValue() = default;
    template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, VtValue>>>
    VtValue(T&& value)
        : m_holder(makeHolder(std::forward<T>(value)))
    {
    }
    VtValue(const char* text)
        : VtValue(std::string(text))
    {
    }

    bool IsEmpty() const { return !m_holder; }
    template <class T>
    bool IsHolding() const
    {
        return m_holder && m_holder->type() == typeid(T);
    }
    /// The held value, or a default-made T when the value holds another type.
    template <class T>
    const T& Get() const
    {
        if (IsHolding<T>())
            return static_cast<const Holder<T>*>(m_holder.get())->value;
        static const T fallback{};
        return fallback;
    }
    template <class T>
    const T& UncheckedGet() const
    {
        return static_cast<const Holder<T>*>(m_holder.get())->value;
    }
    template <class T>
    T GetWithDefault(const T& fallback = T()) const
    {
        return IsHolding<T>() ? UncheckedGet<T>() : fallback;
    }

    const std::type_info& GetTypeid() const { return m_holder ? m_holder->type() : typeid(void); }
    TfType GetType() const { return m_holder ? TfType::FindByTypeid(m_holder->type()) : TfType(); }
    std::string GetTypeName() const { return TfType::GetCanonicalTypeName(GetTypeid()); }
    bool IsArrayValued() const { return m_holder && m_holder->isArray(); }
    size_t GetArraySize() const { return m_holder ? m_holder->arraySize() : 0; }

    /// The value converted to the type: numbers between the numeric scalar
    /// types, and vectors, matrices and quaternions between their float,
    /// double and int forms of the same size. Empty when no conversion
    /// exists; the value itself when it already holds that type.
    static VtValue CastToTypeid(const VtValue& value, const std::type_info& type);
    template <class T>
    static VtValue Cast(const VtValue& value)
    {
        return CastToTypeid(value, typeid(T));
    }
    static bool CanCastToTypeid(const VtValue& value, const std::type_info& type)
    {
        return !CastToTypeid(value, type).IsEmpty();
    }
    template <class T>
    VtValue& Cast()
    {
        *this = Cast<T>(*this);
        return *this;
    }

    friend bool operator==(const VtValue& a, const VtValue& b)
    {
        if (a.m_holder == b.m_holder)
            return true;
        if (!a.m_holder || !b.m_holder)
            return false;
        return a.m_holder->equals(*b.m_holder);
    }
    friend bool operator!=(const VtValue& a, const VtValue& b) { return !(a == b); }

    /// The held value for changing, when it is of type T and no other value
    /// shares it; null otherwise (a value taking its contents apart before
    /// it goes, such as a dictionary freeing nested ones without recursion).
    template <class T>
    T* GetMutableIfUnshared()
    {
        if (!IsHolding<T>() || m_holder.use_count() != 1)
            return nullptr;
        return &const_cast<Holder<T>*>(static_cast<const Holder<T>*>(m_holder.get()))->value;
    }

    /// Text of the held value (the layer text format writes it).
    void Print(std::ostream& out) const
    {
        if (m_holder)
            m_holder->print(out);
    }

private:
    struct HolderBase
    {
        virtual ~HolderBase() = default;
        virtual const std::type_info& type() const = 0;
        virtual bool equals(const HolderBase& other) const = 0;
        virtual void print(std::ostream& out) const = 0;
        virtual bool isArray() const = 0;
        virtual size_t arraySize() const = 0;
    };

    template <class T>
    struct Holder final : HolderBase
    {
        template <class U>
        explicit Holder(U&& v)
            : value(std::forward<U>(v))
        {
        }
        const std::type_info& type() const override { return typeid(T); }
        bool equals(const HolderBase& other) const override
        {
            if (other.type() != typeid(T))
                return false;
            if constexpr (requires(const T& a, const T& b) { a == b; })
                return value == static_cast<const Holder&>(other).value;
            else
                return false;
        }
        void print(std::ostream& out) const override
        {
            if constexpr (std::is_same_v<T, std::string>)
                out << '"' << value << '"';
            else if constexpr (std::is_same_v<T, bool>)
                out << (value ? "true" : "false");
            else if constexpr (requires(std::ostream& o, const T& v) { o << v; })
                out << value;
            else
                out << '<' << TfType::GetCanonicalTypeName(typeid(T)) << '>';
        }
        bool isArray() const override
        {
            if constexpr (requires(const T& v) { typename T::ElementType; v.size(); })
                return true;
            else
                return false;
        }
        size_t arraySize() const override
        {
            if constexpr (requires(const T& v) { typename T::ElementType; v.size(); })
                return value.size();
            else
                return 0;
        }
        T value;
    };

    template <class T>
    static std::shared_ptr<const HolderBase> makeHolder(T&& value)
    {
        return std::make_shared<Holder<std::decay_t<T>>>(std::forward<T>(value));
    }

    std::shared_ptr<const HolderBase> m_holder;
};

inline std::ostream& operator<<(std::ostream& out, const VtValue& value)
{
    value.Print(out);
    return out;
}

} // namespace Ptv::Usd
