#pragma once

// The MDL side of the renderer SDK stand-in: the MDL factory, execution
// contexts, the evaluator and the definition and instance elements.

#include "platform/rsdk/Database.h"
#include "platform/rsdk/Expressions.h"
#include "platform/rsdk/Logging.h"

namespace rsdk {

/// One message of an execution context.
class IMessage : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Message;

    /// Kinds: 0 compiler core, 1 compiler backend, 2 compiler DAG, 3 archive
    /// tool, 4 import and export, 5 integration, 6 uncategorised.
    virtual std::int32_t get_kind() const = 0;
    virtual Message_severity get_severity() const = 0;
    virtual const char* get_string() const = 0;
};

/// Collects the messages of an MDL operation.
class IMdl_execution_context : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ExecutionContext;

    virtual std::size_t get_messages_count() const = 0;
    /// The message (a new reference), null past the end.
    virtual const IMessage* get_message(std::size_t index) const = 0;
    /// Messages of severity error or fatal.
    virtual std::size_t get_error_messages_count() const = 0;
    virtual const IMessage* get_error_message(std::size_t index) const = 0;
};

class IDynamic_array;

/// The MDL factory component (present while the SDK runs).
class IMdl_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::MdlFactory;

    /// Factories bound to the transaction (new references), null for a null
    /// transaction.
    virtual IType_factory* create_type_factory(ITransaction* transaction) = 0;
    virtual IValue_factory* create_value_factory(ITransaction* transaction) = 0;
    virtual IExpression_factory* create_expression_factory(ITransaction* transaction) = 0;
    virtual IMdl_execution_context* create_execution_context() = 0;
    /// A module of the MDL name ("::generated") whose materials copy the
    /// prototypes of a "Material_data" array with chosen parameters: 0; -1
    /// invalid name; -3 name taken; -5 no data, an empty array or a bad
    /// element; -6 a parameter path that names no argument.
    virtual std::int32_t create_materials(ITransaction* transaction, const char* moduleName,
                                          const IDynamic_array* materialData) = 0;
    /// A module of variants from a "Variant_data" array: 0; 1 the module
    /// exists already; -1, -5, -6 as above; -7 a default of another type.
    virtual std::int32_t create_variants(ITransaction* transaction, const char* moduleName,
                                         const IDynamic_array* variantData) = 0;
};

/// Semantics of function definitions that callers tell apart; every other
/// definition answers `DS_UNKNOWN`.
enum Definition_semantic : std::int32_t {
    DS_UNKNOWN = 0,
    DS_CONV_CONSTRUCTOR = 1,
    DS_ELEM_CONSTRUCTOR = 2,
    DS_CAST = 520,
    DS_ARRAY_INDEX = 522,
    DS_TERNARY = 555,
    DS_INTRINSIC_DAG_FIELD_ACCESS = 2560,
    DS_INTRINSIC_DAG_ARRAY_CONSTRUCTOR = 2561,
    DS_INTRINSIC_DAG_ARRAY_LENGTH = 2562
};

class IArray;
class IFunction_call;
class IMaterial_instance;

/// What function and material definitions share. Parameter types are null
/// for the generic parameters of the built-in operators.
class IDefinition_base : public IScene_element
{
public:
    using Base = IScene_element;

    /// Database name of the module ("mdl::base").
    virtual const char* get_module() const = 0;
    /// MDL name with signature ("::base::file_texture(texture_2d,...)").
    virtual const char* get_mdl_name() const = 0;
    /// Simple name without signature ("file_texture").
    virtual const char* get_mdl_simple_name() const = 0;
    virtual bool is_exported() const = 0;
    virtual std::size_t get_parameter_count() const = 0;
    virtual const char* get_parameter_name(std::size_t index) const = 0;
    virtual std::int64_t get_parameter_index(const char* name) const = 0;
    virtual const IType_list* get_parameter_types() const = 0;
    virtual const IExpression_list* get_defaults() const = 0;
    /// Annotations of the definition (new references), null when none.
    virtual const IAnnotation_block* get_annotations() const = 0;
    virtual const IAnnotation_list* get_parameter_annotations() const = 0;
};

/// A function definition element (kind 30).
class IFunction_definition : public IDefinition_base
{
public:
    using Base = IDefinition_base;
    static constexpr Iid IID = Iid::FunctionDefinition;

    virtual Definition_semantic get_semantic() const = 0;
    /// Null for the generic return of a built-in operator.
    virtual const IType* get_return_type() const = 0;
    virtual const IAnnotation_block* get_return_annotations() const = 0;
    /// A new, unstored call (a new reference). Arguments are matched by
    /// name; missing ones take the default. `errors`: 0; -1 an argument
    /// names no parameter; -2 an argument of another type; -3 a parameter
    /// without argument or default; -4 a varying argument of a uniform
    /// parameter.
    virtual IFunction_call* create_function_call(const IExpression_list* arguments,
                                                 std::int32_t* errors = nullptr) const = 0;
};

/// A material definition element (kind 32).
class IMaterial_definition : public IDefinition_base
{
public:
    using Base = IDefinition_base;
    static constexpr Iid IID = Iid::MaterialDefinition;

    /// As `IFunction_definition::create_function_call`.
    virtual IMaterial_instance* create_material_instance(const IExpression_list* arguments,
                                                         std::int32_t* errors = nullptr) const = 0;
};

/// What function calls and material instances share.
class IInstance_base : public IScene_element
{
public:
    using Base = IScene_element;

    virtual std::size_t get_parameter_count() const = 0;
    virtual const char* get_parameter_name(std::size_t index) const = 0;
    virtual std::int64_t get_parameter_index(const char* name) const = 0;
    virtual const IType_list* get_parameter_types() const = 0;
    virtual const IExpression_list* get_arguments() const = 0;
    /// 0 set; -1 null name or expression; -2 no parameter of that name; -3
    /// an argument of another type; -4 an immutable instance; -5 a varying
    /// argument of a uniform parameter; -6 neither a constant nor a call;
    /// -7 a call of a more private scope. -4 and -7 only when scripted.
    virtual std::int32_t set_argument(const char* name, const IExpression* expression) = 0;
};

/// A function call element (kind 31).
class IFunction_call : public IInstance_base
{
public:
    using Base = IInstance_base;
    static constexpr Iid IID = Iid::FunctionCall;

    /// Database name of the definition it instantiates.
    virtual const char* get_function_definition() const = 0;
    virtual const IType* get_return_type() const = 0;
};

class ICompiled_material;

/// A material instance element (kind 33).
class IMaterial_instance : public IInstance_base
{
public:
    using Base = IInstance_base;
    static constexpr Iid IID = Iid::MaterialInstance;

    virtual const char* get_material_definition() const = 0;
    /// The compiled form of the instance (a new reference): no optimisation,
    /// its body is the instance's argument tree (see `ICompiled_material`).
    /// Null when a call of the tree names no call or instance of the
    /// instance's transaction.
    virtual ICompiled_material* create_compiled_material(std::uint32_t flags,
                                                         IMdl_execution_context* context) const = 0;
};

/// A compiled material of the stand-in: the body is a direct call of the
/// material definition whose arguments are the instance's, each call of an
/// element replaced by a direct call of the element's definition with the
/// element's arguments, down the tree. An element called from more than one
/// place is compiled once, as a temporary: its first and later uses are
/// temporaries of that index.
class ICompiled_material : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::CompiledMaterial;

    virtual const IExpression_direct_call* get_body() const = 0;
    virtual std::size_t get_temporary_count() const = 0;
    /// The expression of a temporary (a new reference), null past the end.
    virtual const IExpression* get_temporary(std::size_t index) const = 0;
};

/// A module element (kind 29), stored by the MDL import under its database
/// name ("mdl::base").
class IModule : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::Module;

    /// MDL name ("::base").
    virtual const char* get_mdl_name() const = 0;
    /// Absolute path of the source file, null for modules without one.
    virtual const char* get_filename() const = 0;
    virtual bool is_standard_module() const = 0;
    /// MDL names of the imported modules, "::<builtins>" first.
    virtual std::size_t get_import_count() const = 0;
    virtual const char* get_import(std::size_t index) const = 0;
    /// Database names of the definitions, in declaration order.
    virtual std::size_t get_function_count() const = 0;
    virtual const char* get_function(std::size_t index) const = 0;
    virtual std::size_t get_material_count() const = 0;
    virtual const char* get_material(std::size_t index) const = 0;
    /// The resources the module's defaults name (textures, light profiles,
    /// BSDF measurements), one per occurrence in declaration order; each a
    /// value naming its element (a new reference), null past the end.
    virtual std::size_t get_resources_count() const = 0;
    virtual const IValue_resource* get_resource(std::size_t index) const = 0;
    /// Database names of the overloads of a name (an array of `IString`, a
    /// new reference); a material definition of the name is listed like a
    /// function. A name without signature gives every overload in
    /// declaration order; a name with signature gives that
    /// definition alone. With arguments, only overloads that accept them:
    /// those of the same types first, then those the arguments fit, each in
    /// declaration order. Null for a name of another module.
    virtual const IArray* get_function_overloads(const char* name,
                                                 const IExpression_list* arguments = nullptr) const = 0;
};

/// Answers whether a parameter of a call or instance is enabled; "enabled"
/// unless scripted through the control component.
class IMdl_evaluator_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::MdlEvaluatorApi;

    virtual const IValue_bool* is_material_parameter_enabled(ITransaction* transaction, IValue_factory* factory,
                                                             const IMaterial_instance* instance,
                                                             std::size_t index, std::int32_t* errors) const = 0;
    virtual const IValue_bool* is_function_parameter_enabled(ITransaction* transaction, IValue_factory* factory,
                                                             const IFunction_call* call, std::size_t index,
                                                             std::int32_t* errors) const = 0;
};

class IStructure;

/// MDLE export. The stand-in writes a small text file of its own:
/// "rsdk-mdle 1", then "prototype " and the prototype's database name, then
/// "thumbnail " and the thumbnail path when one is given.
class IMdle_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::MdleApi;

    /// Writes the "Mdle_data" structure's prototype to the file: 0; -1 no
    /// transaction, file name or data; -2 the prototype names no definition,
    /// call or instance; -3 the file cannot be written. Failures add an
    /// error message to the context when one is given.
    virtual std::int32_t export_mdle(ITransaction* transaction, const char* fileName, const IStructure* data,
                                     IMdl_execution_context* context) const = 0;
};

/// MDL module import and export.
class IMdl_impexp_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::MdlImpexpApi;

    /// Loads the module of an MDL name ("::base") with the modules it
    /// imports into the transaction's scope. 0 loaded; 1 already loaded; -1
    /// an invalid name; -2 not found, or a source the import cannot read
    /// (with messages in the context).
    virtual std::int32_t load_module(ITransaction* transaction, const char* moduleName,
                                     IMdl_execution_context* context = nullptr) = 0;
};

} // namespace rsdk
