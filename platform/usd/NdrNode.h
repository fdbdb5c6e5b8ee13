#pragma once

#include "platform/usd/NdrProperty.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::Usd {

/// Version of a registry node; one version of each identifier is the default.
class NdrVersion
{
public:
    NdrVersion() = default;
    NdrVersion(int major, int minor, bool isDefault)
        : m_major(major)
        , m_minor(minor)
        , m_isDefault(isDefault)
    {
    }
    int GetMajor() const { return m_major; }
    int GetMinor() const { return m_minor; }
    bool IsDefault() const { return m_isDefault; }
    std::string GetString() const { return std::to_string(m_major) + "." + std::to_string(m_minor); }

private:
    int m_major = 0;
    int m_minor = 0;
    bool m_isDefault = true;
};

/// What describes a registry node besides its properties.
struct NdrNodeInfo
{
    TfToken identifier;
    NdrVersion version;
    std::string name;
    TfToken family;
    TfToken context;
    TfToken sourceType;
    std::string resolvedDefinitionURI;
    std::string resolvedImplementationURI;
    std::string sourceCode;
    NdrTokenMap metadata;
};

/// A node of the shader registry: its description and its inputs and
/// outputs in their declared order. Immutable once registered.
class NdrNode
{
public:
    NdrNode(NdrNodeInfo info, std::vector<std::unique_ptr<NdrProperty>> properties);
    virtual ~NdrNode();
    NdrNode(const NdrNode&) = delete;
    NdrNode& operator=(const NdrNode&) = delete;

    const TfToken& GetIdentifier() const { return m_info.identifier; }
    const NdrVersion& GetVersion() const { return m_info.version; }
    const std::string& GetName() const { return m_info.name; }
    const TfToken& GetFamily() const { return m_info.family; }
    const TfToken& GetContext() const { return m_info.context; }
    const TfToken& GetSourceType() const { return m_info.sourceType; }
    const std::string& GetResolvedDefinitionURI() const { return m_info.resolvedDefinitionURI; }
    const std::string& GetResolvedImplementationURI() const { return m_info.resolvedImplementationURI; }
    const std::string& GetSourceCode() const { return m_info.sourceCode; }
    const NdrTokenMap& GetMetadata() const { return m_info.metadata; }
    bool IsValid() const { return true; }

    const std::vector<TfToken>& GetInputNames() const { return m_inputNames; }
    const std::vector<TfToken>& GetOutputNames() const { return m_outputNames; }
    /// Null when the node has no such input (output).
    const NdrProperty* GetInput(const TfToken& name) const;
    const NdrProperty* GetOutput(const TfToken& name) const;

private:
    using PropertyIndex = std::unordered_map<TfToken, const NdrProperty*, TfToken::HashFunctor>;

    NdrNodeInfo m_info;
    std::vector<std::unique_ptr<NdrProperty>> m_properties;
    std::vector<TfToken> m_inputNames;
    std::vector<TfToken> m_outputNames;
    PropertyIndex m_inputs;
    PropertyIndex m_outputs;
};

/// A shader node; its properties are `SdrShaderProperty`s when made so.
class SdrShaderNode : public NdrNode
{
public:
    using NdrNode::NdrNode;

    const SdrShaderProperty* GetShaderInput(const TfToken& name) const
    {
        return dynamic_cast<const SdrShaderProperty*>(GetInput(name));
    }
    const SdrShaderProperty* GetShaderOutput(const TfToken& name) const
    {
        return dynamic_cast<const SdrShaderProperty*>(GetOutput(name));
    }
};

} // namespace Ptv::Usd
