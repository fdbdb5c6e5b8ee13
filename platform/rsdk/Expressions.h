#pragma once

// MDL expressions, expression lists and annotations of the renderer SDK
// stand-in and their factory.

#include "platform/rsdk/Values.h"

namespace rsdk {

class IExpression : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Expression;

    enum Kind : std::int32_t { EK_CONSTANT = 0, EK_CALL = 1, EK_PARAMETER = 2, EK_DIRECT_CALL = 3, EK_TEMPORARY = 4 };

    virtual Kind get_kind() const = 0;
    virtual const IType* get_type() const = 0;
};

class IExpression_constant : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Iid IID = Iid::ExpressionConstant;
    virtual const IValue* get_value() const = 0;
    virtual IValue* get_value() = 0;
    /// 0 set; -1 null value.
    virtual std::int32_t set_value(IValue* value) = 0;
};

/// A call of a function-call or material-instance element, by its name.
class IExpression_call : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Iid IID = Iid::ExpressionCall;
    virtual const char* get_call() const = 0;
};

class IExpression_parameter : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Iid IID = Iid::ExpressionParameter;
    virtual std::size_t get_index() const = 0;
};

class IExpression_list;

/// A call of a definition with its arguments in place, found only in the
/// bodies and temporaries of compiled materials.
class IExpression_direct_call : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Iid IID = Iid::ExpressionDirectCall;
    /// Database name of the called definition.
    virtual const char* get_definition() const = 0;
    virtual const IExpression_list* get_arguments() const = 0;
};

/// A reference to a temporary of a compiled material, by index.
class IExpression_temporary : public IExpression
{
public:
    using Base = IExpression;
    static constexpr Iid IID = Iid::ExpressionTemporary;
    virtual std::size_t get_index() const = 0;
};

class IExpression_list : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ExpressionList;

    virtual std::size_t get_size() const = 0;
    virtual std::int64_t get_index(const char* name) const = 0;
    virtual const char* get_name(std::size_t index) const = 0;
    virtual const IExpression* get_expression(std::size_t index) const = 0;
    virtual const IExpression* get_expression(const char* name) const = 0;
    /// 0 set; -1 null expression, -2 no such entry.
    virtual std::int32_t set_expression(const char* name, const IExpression* expression) = 0;
    /// 0 added; -1 null name or expression, -2 the name is taken.
    virtual std::int32_t add_expression(const char* name, const IExpression* expression) = 0;
};

class IAnnotation : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::Annotation;

    /// Database name of the annotation definition with its signature
    /// ("::anno::display_name(string)").
    virtual const char* get_name() const = 0;
    virtual const IExpression_list* get_arguments() const = 0;
};

class IAnnotation_block : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::AnnotationBlock;

    virtual std::size_t get_size() const = 0;
    virtual const IAnnotation* get_annotation(std::size_t index) const = 0;
    /// 0 added; -1 null annotation.
    virtual std::int32_t add_annotation(const IAnnotation* annotation) = 0;
};

/// The annotation blocks of the parameters of a definition, by parameter
/// name; parameters without annotations have no entry.
class IAnnotation_list : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::AnnotationList;

    virtual std::size_t get_size() const = 0;
    virtual const char* get_name(std::size_t index) const = 0;
    /// The block (a new reference), null when none.
    virtual const IAnnotation_block* get_annotation_block(std::size_t index) const = 0;
    virtual const IAnnotation_block* get_annotation_block(const char* name) const = 0;
};

/// Makes expressions; bound to a transaction.
class IExpression_factory : public IInterface
{
public:
    using Base = IInterface;
    static constexpr Iid IID = Iid::ExpressionFactory;

    virtual IValue_factory* get_value_factory() const = 0;
    /// A constant holding a reference of the value; null for null.
    virtual IExpression_constant* create_constant(IValue* value) = 0;
    /// A call of the function-call or material-instance element of that
    /// name, visible in the factory's transaction; null otherwise.
    virtual IExpression_call* create_call(const char* name) = 0;
    virtual IExpression_parameter* create_parameter(const IType* type, std::size_t index) = 0;
    virtual IExpression_list* create_expression_list() = 0;
    /// Null for a null name.
    virtual IAnnotation* create_annotation(const char* name, const IExpression_list* arguments) = 0;
    virtual IAnnotation_block* create_annotation_block() = 0;
    /// A deep copy (constants copy their values).
    virtual IExpression* clone(const IExpression* expression) = 0;
};

} // namespace rsdk
