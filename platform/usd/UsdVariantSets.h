#pragma once

#include "platform/usd/UsdPrim.h"

#include <string>
#include <vector>

namespace Ptv::Usd {

/// One variant set of a prim. Sets, their variants and selections are
/// recorded in the root layer; composition does not apply them.
class UsdVariantSet
{
public:
    UsdVariantSet(const UsdPrim& prim, const std::string& name)
        : m_prim(prim)
        , m_name(name)
    {
    }

    /// True for a valid prim that records a set of this name.
    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }
    const std::string& GetName() const { return m_name; }
    const UsdPrim& GetPrim() const { return m_prim; }

    bool AddVariant(const std::string& variantName) const;
    std::vector<std::string> GetVariantNames() const;
    bool HasAuthoredVariant(const std::string& variantName) const;
    std::string GetVariantSelection() const;
    bool HasAuthoredVariantSelection(std::string* selection = nullptr) const;
    /// Records the selection; false for an invalid set.
    bool SetVariantSelection(const std::string& variantName) const;
    bool ClearVariantSelection() const;

private:
    UsdPrim m_prim;
    std::string m_name;
};

/// The variant sets of a prim.
class UsdVariantSets
{
public:
    explicit UsdVariantSets(const UsdPrim& prim)
        : m_prim(prim)
    {
    }

    UsdVariantSet AddVariantSet(const std::string& name) const;
    std::vector<std::string> GetNames() const;
    bool HasVariantSet(const std::string& name) const;
    UsdVariantSet GetVariantSet(const std::string& name) const { return UsdVariantSet(m_prim, name); }
    bool SetSelection(const std::string& setName, const std::string& variantName) const;
    std::string GetVariantSelection(const std::string& setName) const;

private:
    UsdPrim m_prim;
};

} // namespace Ptv::Usd
