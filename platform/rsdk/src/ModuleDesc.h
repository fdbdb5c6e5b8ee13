#pragma once

// What an imported module and its definitions are, once resolved: the
// immutable descriptions behind the module, definition, call and instance
// elements.

#include "platform/rsdk/Mdl.h"
#include "platform/rsdk/src/Lists.h"
#include "platform/rsdk/src/TypeDesc.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rsdk::impl {

struct ParameterDesc
{
    std::string name;
    /// Null for a generic parameter of a built-in operator.
    TypeRef type;
    /// Null when the parameter has no default.
    Handle<const IExpression> defaultValue;
    /// Null when none.
    Handle<const IAnnotation_block> annotations;
};

/// A function or material definition.
struct DefinitionDesc
{
    bool material = false;
    /// Database name with signature ("mdl::base::file_texture(texture_2d,...)").
    std::string name;
    /// Database name of the module ("mdl::base", "mdl::<builtins>").
    std::string module;
    /// MDL name ("::base::file_texture(texture_2d,...)", "T[](...)").
    std::string mdlName;
    /// Simple name without signature.
    std::string simpleName;
    Definition_semantic semantic = DS_UNKNOWN;
    bool exported = true;
    /// Null for a generic return; the material structure for materials.
    TypeRef returnType;
    std::vector<ParameterDesc> parameters;
    Handle<const IAnnotation_block> annotations;
    Handle<const IAnnotation_block> returnAnnotations;
    /// The body as written, kept for export.
    std::string body;
    /// Made by `finish` from the parameters.
    Handle<const IType_list> parameterTypes;
    Handle<const IExpression_list> defaults;
    Handle<const IAnnotation_list> parameterAnnotations;

    /// Builds the lists the definition's elements hand out.
    void finish();

    /// The position of the parameter of the name, -1 for none: looked up
    /// in the parameter type list once `finish` made it.
    std::int64_t parameterIndex(const char* name) const;
    /// How an argument list fits the parameters (`argumentFit` per
    /// argument, parameters without argument needing a default): -1 not,
    /// 0 every argument of the parameter's type, 1 they fit. `errors`
    /// receives the instantiation code of a refusal.
    int matchArguments(const IExpression_list* arguments, std::int32_t* errors = nullptr) const;
};

/// An annotation a module declares.
struct AnnotationDesc
{
    /// Qualified MDL name without signature ("::anno::display_name").
    std::string name;
    std::vector<NamedType> parameters;
    /// The name with the parameter types ("::anno::display_name(string)").
    std::string signature;
};

/// A loaded module.
struct ModuleDesc
{
    /// Database name ("mdl::base") and MDL name ("::base").
    std::string name;
    std::string mdlName;
    std::string fileName;
    std::string version;
    bool standard = false;
    /// MDL names of the imports, "::<builtins>" first.
    std::vector<std::string> imports;
    std::vector<std::shared_ptr<const DefinitionDesc>> functions;
    std::vector<std::shared_ptr<const DefinitionDesc>> materials;
    /// The definitions (materials too: a material is a function returning
    /// the material structure) by database name without signature, in
    /// declaration order; and the indexes by full database name.
    std::unordered_map<std::string, std::vector<const DefinitionDesc*>> overloads;
    std::unordered_map<std::string, std::size_t> functionsByName;
    std::unordered_map<std::string, std::size_t> materialsByName;
    /// Struct and enum types declared, and whether each is exported; with
    /// their positions by symbol, and the positions of the enum types by
    /// value name, in declaration order. Filled by `addType`.
    std::vector<std::pair<TypeRef, bool>> types;
    std::unordered_map<std::string, std::size_t> typesBySymbol;
    std::unordered_map<std::string, std::vector<std::size_t>> enumsByValue;
    std::vector<AnnotationDesc> annotations;
    /// The positions of the annotations by name, in declaration order.
    std::unordered_map<std::string, std::vector<std::size_t>> annotationsByName;
    /// The resources the defaults name, one per occurrence, in order.
    std::vector<Handle<const IValue_resource>> resources;

    /// Adds a declared type to the tables (the first of a symbol is the one
    /// found by it).
    void addType(TypeRef type, bool exported);
    /// Adds a declared annotation to the tables.
    void addAnnotation(AnnotationDesc annotation);
    /// Adds a definition to the tables.
    void add(std::shared_ptr<const DefinitionDesc> definition);
    const DefinitionDesc* findFunction(const std::string& name) const;
    const DefinitionDesc* findMaterial(const std::string& name) const;
};

/// The database name without its signature ("mdl::f(int)" gives "mdl::f").
std::string withoutSignature(const std::string& name);
/// A type's name as a definition signature writes it ("float", "color",
/// "::base::texture_return", "float[3]", "float[]").
std::string signatureName(const TypeRef& type);

} // namespace rsdk::impl
