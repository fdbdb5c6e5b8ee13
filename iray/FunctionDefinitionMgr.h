#pragma once

#include "iray/FunctionDefinition.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// The context's finder of function definitions in the loaded modules: by
/// database name, the conversion constructor between two types, and the
/// special operators (the first of each role in the module manager's
/// order, found once per module). Holds nothing but the context; created at
/// start.
class FunctionDefinitionMgr
{
public:
    explicit FunctionDefinitionMgr(Context* context);
    FunctionDefinitionMgr(const FunctionDefinitionMgr&) = delete;
    FunctionDefinitionMgr& operator=(const FunctionDefinitionMgr&) = delete;
    virtual ~FunctionDefinitionMgr() = default;

    /// The module's definition of the name; empty when its module is not
    /// loaded (nothing is loaded here).
    FunctionDefinition::SPtr getFunctionDefinition(const std::string& name) const;
    /// The first of the module's overloads of the name.
    FunctionDefinition::SPtr getFunctionDefinitions(const std::string& name) const;
    std::vector<FunctionDefinition::SPtr> getFunctionOverloads(const std::string& name) const;
    /// Appends all overloads of the name after the entries present; true
    /// when any was appended.
    bool appendFunctionDefinitions(std::vector<FunctionDefinition::SPtr>& definitions,
                                   const std::string& name) const;
    /// The constructor "<target>(<source>)" by simple names ("mdl::float(int)").
    FunctionDefinition::SPtr getConversionFunctionDefinition(const Type::SPtr& source,
                                                             const Type::SPtr& target) const;
    FunctionDefinition::SPtr getArrayConstructorDefinition() const;
    FunctionDefinition::SPtr getArrayIndexDefinition() const;
    FunctionDefinition::SPtr getArrayLengthDefinition() const;
    FunctionDefinition::SPtr getCastDefinition() const;
    FunctionDefinition::SPtr getTernaryOperatorDefinition() const;

    Context* getContext() const;

private:
    QPointer<Context> m_context;
};

} // namespace Ptv::IRay
