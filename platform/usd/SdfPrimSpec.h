#pragma once

#include "platform/usd/SdfPath.h"
#include "platform/usd/SdfTypes.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/TfWeakPtr.h"

#include <vector>

namespace Ptv::Usd {

class SdfLayer;
class SdfPrimSpecHandle;
using SdfPrimSpecHandleVector = std::vector<SdfPrimSpecHandle>;

/// A view of one prim spec of a layer (or of the layer's pseudo-root).
class SdfPrimSpec
{
public:
    SdfPrimSpec() = default;
    SdfPrimSpec(const SdfLayer* layer, const SdfPath& path);

    bool IsValid() const;
    const SdfPath& GetPath() const { return m_path; }
    const std::string& GetName() const { return m_path.GetName(); }
    const TfToken& GetNameToken() const { return m_path.GetNameToken(); }
    SdfSpecifier GetSpecifier() const;
    TfToken GetTypeName() const;
    SdfPrimSpecHandleVector GetNameChildren() const;
    TfWeakPtr<SdfLayer> GetLayer() const;

private:
    TfWeakPtr<SdfLayer> m_layer;
    SdfPath m_path;
};

/// A handle to a prim spec: null when the spec does not exist.
class SdfPrimSpecHandle
{
public:
    SdfPrimSpecHandle() = default;
    explicit SdfPrimSpecHandle(const SdfPrimSpec& spec)
        : m_spec(spec)
    {
    }

    const SdfPrimSpec* operator->() const { return &m_spec; }
    const SdfPrimSpec& operator*() const { return m_spec; }
    explicit operator bool() const { return m_spec.IsValid(); }

private:
    SdfPrimSpec m_spec;
};

} // namespace Ptv::Usd
