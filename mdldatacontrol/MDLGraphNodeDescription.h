#pragma once

#include <memory>

#include "iray/materials/Definition.h"
#include "iray/types/Type.h"

namespace Zel::MDLDataControl {

/// What a node palette offers to add to an MDL graph: an instance of a
/// definition, a constant of a type, or one of the atomic nodes. Only the
/// kind (the class) and the definition or type are read
/// (`MDLGraphController::addNodeFromDescription`).
class MDLGraphNodeDescription
{
public:
    virtual ~MDLGraphNodeDescription();
};

/// An instance of the held definition.
class MDLGraphNodeDescriptionInstance : public MDLGraphNodeDescription
{
public:
    explicit MDLGraphNodeDescriptionInstance(Ptv::IRay::Definition::SPtr definition)
        : definition(std::move(definition))
    {
    }
    Ptv::IRay::Definition::SPtr definition;
};

/// A constant of the held type.
class MDLGraphNodeDescriptionConstant : public MDLGraphNodeDescription
{
public:
    explicit MDLGraphNodeDescriptionConstant(Ptv::IRay::Type::SPtr type)
        : type(std::move(type))
    {
    }
    Ptv::IRay::Type::SPtr type;
};

class MDLGraphNodeDescriptionSelector : public MDLGraphNodeDescription
{
};
class MDLGraphNodeDescriptionPassthrough : public MDLGraphNodeDescription
{
};
class MDLGraphNodeDescriptionArrayConstrutor : public MDLGraphNodeDescription
{
};
class MDLGraphNodeDescriptionArraIndexOperator : public MDLGraphNodeDescription
{
};
class MDLGraphNodeDescriptionArrayLengthOperator : public MDLGraphNodeDescription
{
};
class MDLGraphNodeDescriptionTernaryOperator : public MDLGraphNodeDescription
{
};

} // namespace Zel::MDLDataControl
