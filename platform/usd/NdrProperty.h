#pragma once

#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/VtValue.h"

#include <string>
#include <unordered_map>

namespace Ptv::Usd {

/// Metadata of registry nodes and properties: token keys, text values.
using NdrTokenMap = std::unordered_map<TfToken, std::string, TfToken::HashFunctor>;

/// The value type of a registry property: the Sdf value type that holds its
/// values (invalid when none fits) and the registry's own type name.
class NdrSdfTypeIndicator
{
public:
    NdrSdfTypeIndicator() = default;
    NdrSdfTypeIndicator(SdfValueTypeName sdfType, TfToken ndrType)
        : m_sdfType(sdfType)
        , m_ndrType(std::move(ndrType))
    {
    }
    const SdfValueTypeName& GetSdfType() const { return m_sdfType; }
    const TfToken& GetNdrType() const { return m_ndrType; }
    bool HasSdfType() const { return static_cast<bool>(m_sdfType); }

private:
    SdfValueTypeName m_sdfType;
    TfToken m_ndrType;
};

/// One input or output of a registry node.
class NdrProperty
{
public:
    NdrProperty(TfToken name, TfToken type, NdrSdfTypeIndicator sdfType, VtValue defaultValue, bool isOutput,
                NdrTokenMap metadata = {}, std::string infoString = {});
    virtual ~NdrProperty();
    NdrProperty(const NdrProperty&) = delete;
    NdrProperty& operator=(const NdrProperty&) = delete;

    const TfToken& GetName() const { return m_name; }
    const TfToken& GetType() const { return m_type; }
    const NdrSdfTypeIndicator& GetTypeAsSdfType() const { return m_sdfType; }
    const VtValue& GetDefaultValue() const { return m_defaultValue; }
    bool IsOutput() const { return m_isOutput; }
    const NdrTokenMap& GetMetadata() const { return m_metadata; }
    /// A short text naming the property for messages ("<name> (type <type>)").
    const std::string& GetInfoString() const { return m_infoString; }

private:
    TfToken m_name;
    TfToken m_type;
    NdrSdfTypeIndicator m_sdfType;
    VtValue m_defaultValue;
    bool m_isOutput;
    NdrTokenMap m_metadata;
    std::string m_infoString;
};

/// A property of a shader node: also a label, a help text and a page.
class SdrShaderProperty : public NdrProperty
{
public:
    SdrShaderProperty(TfToken name, TfToken type, NdrSdfTypeIndicator sdfType, VtValue defaultValue, bool isOutput,
                      NdrTokenMap metadata = {}, std::string infoString = {}, TfToken label = {}, std::string help = {},
                      TfToken page = {});

    const TfToken& GetLabel() const { return m_label; }
    const std::string& GetHelp() const { return m_help; }
    const TfToken& GetPage() const { return m_page; }

private:
    TfToken m_label;
    std::string m_help;
    TfToken m_page;
};

} // namespace Ptv::Usd
