#pragma once

#include "iray/Data.h"

#include <string>

namespace Ptv::IRay {

class Context;
class FunctionCall;
class FunctionDefinition;

/// A value standing for a function-call element of the renderer database,
/// by the element's name; the name is its text form.
class MDLCall final : public Data
{
public:
    MDLCall(Type::SPtr type, std::string name = std::string());

    /// A call value of the type with an empty element name.
    static std::shared_ptr<MDLCall> create(Type::SPtr type);
    static std::shared_ptr<MDLCall> create(Type::SPtr type, const std::string& name);
    /// A call value of a new call type of modifier none, naming the element
    /// (empty without a name).
    static std::shared_ptr<MDLCall> create(const std::string& name);
    static std::shared_ptr<MDLCall> create();

    /// A copy of the element name.
    std::string getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    /// The function definition of the called element, by the context's
    /// function definition manager; empty when the element is no function
    /// call or the definition is not loaded.
    std::shared_ptr<FunctionDefinition> getFunctionDefinition(Context& context) const;
    /// A function call over the named element, which it wraps (nothing is
    /// created in the database), with the element's definition; empty for
    /// an empty name and where `getFunctionDefinition` is.
    std::shared_ptr<FunctionCall> createFunctionCall(Context& context) const;

    void reset() override;
    std::string toString() const override;
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    std::string m_name;
};

} // namespace Ptv::IRay
