#pragma once

// The resolution of one parsed module into the stand-in's descriptions:
// names and types looked up in the module, the built-ins and the imported
// modules (ModuleBuilderNames.cpp); the declared types, annotations and
// definitions (ModuleBuilder.cpp); and the values of defaults, arguments
// and annotations, with the elements they need (ModuleBuilderDefaults.cpp).

#include "platform/rsdk/Expressions.h"
#include "platform/rsdk/src/Element.h"
#include "platform/rsdk/src/MdlParser.h"
#include "platform/rsdk/src/ModuleDesc.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rsdk::impl {

class Transaction;

/// A refused module text: the line (0 when none applies) and the message.
struct LoadError
{
    int line = 0;
    std::string message;
};

/// Throws the `LoadError` of the line and message.
[[noreturn]] void refuse(int line, const std::string& message);

/// Resolves one parsed module into its description; throws `LoadError`
/// at the first declaration it refuses.
class ModuleBuilder
{
public:
    ModuleBuilder(Transaction& transaction, std::shared_ptr<ModuleDesc> module,
                  std::map<std::string, std::shared_ptr<const ModuleDesc>> visible, const mdl::ParsedModule& parsed)
        : m_transaction(transaction), m_module(std::move(module)), m_visible(std::move(visible)), m_parsed(parsed)
    {
    }

    /// Adds what the parsed text declares to the module, in its order.
    void build();

    /// Elements made for defaults, stored after the module.
    std::vector<std::pair<std::string, std::shared_ptr<ElementData>>>& extraElements() { return m_extra; }

private:
    using Expression = mdl::Expression;

    // Names and types.
    const ModuleDesc* moduleNamed(const std::string& mdlName) const;
    /// The modules an unqualified name is searched in: this one first, then
    /// the built-ins and the imported ones in import order.
    const std::vector<const ModuleDesc*>& searchOrder() const;
    /// Key of the overloads of a simple name in a module.
    static std::string functionKey(const ModuleDesc& module, const std::string& simple);
    static TypeRef declaredType(const ModuleDesc& module, const std::string& symbol, bool own);
    /// A named struct or enum type, null when none is visible.
    TypeRef namedType(const std::string& name) const;
    TypeRef resolveType(const mdl::TypeSpec& spec) const;
    /// Refuses a type past the bounds of what a type may hold and how deep
    /// it may nest, naming it as written.
    static void refuseOutOfBounds(const TypeRef& type, const std::string& name, int line);
    /// The function definitions a call name may mean.
    std::vector<const DefinitionDesc*> functionsNamed(const std::string& name) const;
    const std::shared_ptr<const DefinitionDesc>& sharedDefinition(const DefinitionDesc& definition) const;
    /// A resource path of the module: "/a.png" below the first search path
    /// that holds it, any other beside the module's file; unchanged when
    /// not found. A look that fails refuses the line, saying why.
    std::string resolveFile(const std::string& file, int line) const;

    // Declarations.
    std::string ownName(const std::string& simple) const { return m_module->mdlName + "::" + simple; }
    void registerOwnType(TypeRef type, bool exported);
    void addStruct(const mdl::Declaration& declaration);
    void addEnum(const mdl::Declaration& declaration);
    std::int64_t integerConstant(const Expression& expression) const;
    void addAnnotation(const mdl::Declaration& declaration);
    std::vector<ParameterDesc> parameters(const std::vector<mdl::Parameter>& declared, const std::string& owner);
    std::shared_ptr<DefinitionDesc> definition(const std::string& simpleName, bool exported, bool material,
                                               TypeRef returnType, std::vector<ParameterDesc> parameters) const;
    void add(std::shared_ptr<DefinitionDesc> desc);
    void addDefinition(const mdl::Declaration& declaration);

    // Defaults, arguments and annotations.
    Handle<const IAnnotation_block> annotationBlock(const std::vector<mdl::Annotation>& annotations);
    Handle<const IAnnotation> resolveAnnotation(const mdl::Annotation& annotation);
    static std::size_t parameterOf(const AnnotationDesc& annotation, const std::string& name);
    /// The expression of a default or argument for the target type (null:
    /// any); `path` names the calls it needs.
    Handle<const IExpression> evaluate(const Expression& expression, const TypeRef& target, const std::string& path);
    Handle<const IExpression> literal(const Expression& expression, const TypeRef& target) const;
    Handle<const IExpression> negate(const Expression& expression, const TypeRef& target, const std::string& path);
    static Handle<const IExpression> enumConstant(const TypeRef& type, const std::string& value);
    Handle<const IExpression> enumValue(const Expression& expression, const TypeRef& target) const;
    Handle<const IExpression> arrayConstructor(const Expression& expression, const TypeRef& target,
                                               const std::string& path);
    /// Binds call arguments (positional, then named) to parameters; missing
    /// ones take the default. Throws when they do not fit.
    std::vector<Handle<const IExpression>> bind(const Expression& expression, const DefinitionDesc& definition,
                                                const std::string& path);
    Handle<const IExpression> call(const Expression& expression, const TypeRef& target, const std::string& path);
    /// A struct constant when every member is a constant; null otherwise.
    static Handle<const IExpression> structConstant(const TypeRef& type,
                                                    const std::vector<Handle<const IExpression>>& members);
    Handle<const IExpression> callElement(const DefinitionDesc& definition,
                                          const std::vector<Handle<const IExpression>>& bound, const std::string& path);
    /// Constructors of built-in types and resources; null for other names.
    Handle<const IExpression> builtinConstructor(const Expression& expression, const TypeRef& target,
                                                 const std::string& path);
    static void setNumber(IValue_compound& compound, std::size_t index, double number);
    /// A texture, light profile or BSDF measurement: with a file name a new
    /// element of that kind named after the module, else the invalid one.
    Handle<const IExpression> resource(const Expression& expression, const TypeRef& type, const std::string& path);

    Transaction& m_transaction;
    std::shared_ptr<ModuleDesc> m_module;
    std::map<std::string, std::shared_ptr<const ModuleDesc>> m_visible;
    const mdl::ParsedModule& m_parsed;
    std::vector<std::pair<std::string, std::shared_ptr<ElementData>>> m_extra;
    std::size_t m_resources = 0;
    /// Made on first use: the search order and the visible modules by
    /// database name.
    mutable std::vector<const ModuleDesc*> m_searchOrder;
    mutable std::unordered_map<std::string, const ModuleDesc*> m_visibleByName;
};

} // namespace rsdk::impl
