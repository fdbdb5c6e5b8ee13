#include "platform/usd/UsdProperty.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdResolve.h"
#include "platform/usd/UsdStage.h"

namespace Ptv::Usd {

TfToken UsdProperty::GetBaseName() const
{
    const std::string& name = GetName().GetString();
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? GetName() : TfToken(name.substr(colon + 1));
}

TfToken UsdProperty::GetNamespace() const
{
    const std::string& name = GetName().GetString();
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? TfToken() : TfToken(name.substr(0, colon));
}

std::vector<std::string> UsdProperty::SplitName() const
{
    std::vector<std::string> parts;
    const std::string& name = GetName().GetString();
    size_t start = 0;
    while (true) {
        const size_t colon = name.find(':', start);
        parts.push_back(name.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            return parts;
        start = colon + 1;
    }
}

bool UsdProperty::IsAuthored() const
{
    const Detail::PrimEntry* entry = primEntry();
    bool found = false;
    if (entry && m_path.IsPropertyPath()) {
        Detail::forEachPropertySpec(*entry, GetName(),
                                    [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData&) {
                                        found = true;
                                        return false;
                                    });
    }
    return found;
}

bool UsdProperty::IsDefined() const
{
    return m_path.IsPropertyPath() && UsdObject::IsValid();
}

bool UsdProperty::IsCustom() const
{
    const Detail::PrimEntry* entry = primEntry();
    bool custom = false;
    if (entry && m_path.IsPropertyPath()) {
        Detail::forEachPropertySpec(*entry, GetName(),
                                    [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                        custom = spec.custom;
                                        return false;
                                    });
    }
    return custom;
}

bool UsdProperty::SetCustom(bool custom) const
{
    SdfChangeBlock block;
    if (!IsDefined() || !ensureSpec())
        return false;
    liveStage()->editLayer().SetPropertyCustom(m_path, custom);
    return true;
}

} // namespace Ptv::Usd
