#pragma once

#include <string>
#include <typeinfo>
#include <vector>

namespace Ptv::Usd {

/// Run-time type of the values USD handles, registered by name with the C++
/// type it stands for. Types that nobody registered are the unknown type,
/// whose typeid is `void`.
class TfType
{
public:
    struct Info;

    TfType() = default;

    static TfType GetUnknownType() { return TfType(); }
    static TfType FindByName(const std::string& name);
    static TfType FindByTypeid(const std::type_info& type);
    template <class T>
    static TfType Find()
    {
        return FindByTypeid(typeid(T));
    }
    /// The registered name of a C++ type, or its implementation name when it
    /// is not registered.
    static std::string GetCanonicalTypeName(const std::type_info& type);

    /// Registers a type under a name (again for a known name or typeid: the
    /// first registration stays). Answers the type.
    static TfType Declare(const std::string& name, const std::type_info& type, const std::vector<TfType>& bases = {});
    template <class T>
    static TfType Define(const std::string& name, const std::vector<TfType>& bases = {})
    {
        return Declare(name, typeid(T), bases);
    }

    bool IsUnknown() const { return m_info == nullptr; }
    explicit operator bool() const { return m_info != nullptr; }
    const std::string& GetTypeName() const;
    const std::type_info& GetTypeid() const;
    std::vector<TfType> GetBaseTypes() const;
    /// True for the type itself and for its registered bases, recursively.
    bool IsA(const TfType& other) const;
    template <class T>
    bool IsA() const
    {
        return IsA(Find<T>());
    }

    friend bool operator==(const TfType& a, const TfType& b) { return a.m_info == b.m_info; }
    friend bool operator!=(const TfType& a, const TfType& b) { return a.m_info != b.m_info; }
    friend bool operator<(const TfType& a, const TfType& b) { return a.m_info < b.m_info; }

    size_t Hash() const;

private:
    explicit TfType(const Info* info)
        : m_info(info)
    {
    }

    const Info* m_info = nullptr;
};

} // namespace Ptv::Usd
