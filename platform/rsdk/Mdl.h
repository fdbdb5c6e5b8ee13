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
};

/// A function definition element (kind 30).
class IFunction_definition : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::FunctionDefinition;

    virtual std::size_t get_parameter_count() const = 0;
    virtual const char* get_parameter_name(std::size_t index) const = 0;
    virtual std::int64_t get_parameter_index(const char* name) const = 0;
    virtual const IType_list* get_parameter_types() const = 0;
    virtual const IExpression_list* get_defaults() const = 0;
};

/// A material definition element (kind 32).
class IMaterial_definition : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::MaterialDefinition;

    virtual std::size_t get_parameter_count() const = 0;
    virtual const char* get_parameter_name(std::size_t index) const = 0;
    virtual std::int64_t get_parameter_index(const char* name) const = 0;
    virtual const IType_list* get_parameter_types() const = 0;
    virtual const IExpression_list* get_defaults() const = 0;
};

/// A function call element (kind 31).
class IFunction_call : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::FunctionCall;

    /// Database name of the definition it instantiates.
    virtual const char* get_function_definition() const = 0;
    virtual std::size_t get_parameter_count() const = 0;
    virtual const char* get_parameter_name(std::size_t index) const = 0;
    virtual std::int64_t get_parameter_index(const char* name) const = 0;
    virtual const IType_list* get_parameter_types() const = 0;
    virtual const IExpression_list* get_arguments() const = 0;
};

/// A material instance element (kind 33).
class IMaterial_instance : public IScene_element
{
public:
    using Base = IScene_element;
    static constexpr Iid IID = Iid::MaterialInstance;

    virtual const char* get_material_definition() const = 0;
    virtual std::size_t get_parameter_count() const = 0;
    virtual const char* get_parameter_name(std::size_t index) const = 0;
    virtual std::int64_t get_parameter_index(const char* name) const = 0;
    virtual const IType_list* get_parameter_types() const = 0;
    virtual const IExpression_list* get_arguments() const = 0;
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

/// MDLE export (grows with the module saver).
class IMdle_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::MdleApi;
};

/// MDL module import and export (grows with the module manager).
class IMdl_impexp_api : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::MdlImpexpApi;
};

} // namespace rsdk
