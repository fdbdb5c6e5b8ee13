#pragma once

#include <memory>
#include <string>

#include <QObject>

#include "iray/materials/ReturnValue.h"
#include "iray/types/Type.h"
#include "moduledatacontrol/ModuleGraphController.h"

namespace Ptv::IRay {
class Context;
}

namespace Ptv::Module {
class GraphDefinition;
}

namespace Ptv::MVXDataControl {
class InputConnectorController;
class OutputConnectorController;
} // namespace Ptv::MVXDataControl

namespace Zel::MDLDataControl {

/// The source of the conversion nodes that bridge an MDL output to an input
/// of another type: a file texture lookup for a texture feeding a colour or
/// a float, a tangent-space normal texture lookup for a texture feeding a
/// float3, the renderer's conversion constructor between two types, or a
/// selector of a struct member the input accepts. A host registers one in
/// the component table; the console tool registers none, so MDL links need
/// matching types there.
class MDLGraphNodeGeneratorProvider : public QObject
{
public:
    using NodeGenerator = Zel::ModuleDataControl::ModuleGraphController::NodeGenerator;

    /// What one conversion is asked between.
    struct Context
    {
        Ptv::IRay::Context* renderer = nullptr;
        Ptv::IRay::Type::SPtr sourceType;
        Ptv::MVXDataControl::OutputConnectorController* source = nullptr;
        Ptv::IRay::Type::SPtr targetType;
        Ptv::MVXDataControl::InputConnectorController* target = nullptr;
        /// When given, only node kinds it offers are inserted.
        std::shared_ptr<const Ptv::Module::GraphDefinition> graphDefinition;
    };

    /// A conversion that keeps what it was asked between.
    class Generator : public NodeGenerator
    {
    public:
        explicit Generator(std::shared_ptr<Context> context)
            : m_context(std::move(context))
        {
        }
        const std::shared_ptr<Context>& getContext() const { return m_context; }

    protected:
        std::shared_ptr<Context> m_context;
    };

    ~MDLGraphNodeGeneratorProvider() override;

    /// The generator of the nodes that carry the source output (its type
    /// record and connector) to the target input (its type and connector);
    /// empty when no conversion exists.
    virtual std::shared_ptr<NodeGenerator>
    getGenerator(const Ptv::IRay::ReturnValue& sourceType, Ptv::MVXDataControl::OutputConnectorController* output,
                 const Ptv::IRay::Type::SPtr& targetType, Ptv::MVXDataControl::InputConnectorController* input);
    /// The context of a request: the current renderer context and no graph
    /// definition here; a host gives its own. Empty for no renderer.
    virtual std::shared_ptr<Context> makeContext(const Ptv::IRay::ReturnValue& sourceType,
                                                 Ptv::MVXDataControl::OutputConnectorController* output,
                                                 const Ptv::IRay::Type::SPtr& targetType,
                                                 Ptv::MVXDataControl::InputConnectorController* input);
    /// The first conversion that fits: file texture, normal texture,
    /// conversion constructor, struct member; none for equal type names.
    std::shared_ptr<NodeGenerator> makeGenerator(const std::shared_ptr<Context>& context) const;
};

/// The identifier under which a definition's node kind is offered: a
/// built-in definition under the "<builtins>" module.
std::string toPluginIdentifier(const std::string& definitionName);

} // namespace Zel::MDLDataControl
