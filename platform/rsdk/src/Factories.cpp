/*
 * Implements the factories through which callers make types, values, expressions and execution
 * contexts. MdlFactory is the way in: it makes a type, value or expression factory for a
 * transaction that transactionOf recognises, and gives null otherwise. Those three keep their
 * transaction through Bound; an expression factory can produce a value factory and that one a type
 * factory, all on the same transaction. Interface pointers coming in are turned into library
 * descriptions with descOf or valueOf before use.
 */
#include "platform/rsdk/src/ModuleCreation.h"
#include "platform/rsdk/src/Factories.h"

#include "platform/rsdk/src/Expressions.h"
#include "platform/rsdk/src/Lists.h"
#include "platform/rsdk/src/Transaction.h"
#include "platform/rsdk/src/TypeViews.h"
#include "platform/rsdk/src/Values.h"

#include <string>
#include <vector>

namespace rsdk::impl {

namespace {

/// What the three factories share: the transaction they are bound to.
class Bound
{
public:
    explicit Bound(ITransaction* transaction)
        : m_transaction(Handle<ITransaction>::retained(transaction)), m_record(transactionOf(transaction))
    {
    }
    ITransaction* transaction() const { return m_transaction.get(); }
    Transaction* record() const { return m_record; }

private:
    // The handle holds a reference to the transaction, while m_record is a plain pointer obtained
    // from it. Keeping both in one object ensures that the transaction is held for as long as
    // m_record can be used.
    Handle<ITransaction> m_transaction;
    Transaction* m_record;
};

/// The type, or null when it holds more or nests deeper than a type may.
TypeRef bounded(TypeRef type)
{
    // An empty text means no bound is broken. Callers pass the finished type, not its element,
    // because an element within the bounds can still exceed them once it is repeated or nested
    // further.
    return typeBoundsError(type).empty() ? type : nullptr;
}

// create_enum and create_struct use record() without a null test. They can because MdlFactory
// builds a factory only when transactionOf finds a record, and ValueFactory hands on a transaction
// that passed the same test.
class TypeFactory final : public Object<IType_factory>, private Bound
{
public:
    using Bound::Bound;

    const IType_alias* create_alias(const IType* type, std::uint32_t modifiers, const char* symbol) override
    {
        TypeRef desc = descOf(type);
        const TypeRef alias = desc ? bounded(aliasType(desc, modifiers, symbol)) : nullptr;
        return alias ? makeTypeViewAs<IType_alias>(alias) : nullptr;
    }
    const IType_bool* create_bool() override { return makeTypeViewAs<IType_bool>(simpleType(IType::TK_BOOL)); }
    const IType_int* create_int() override { return makeTypeViewAs<IType_int>(simpleType(IType::TK_INT)); }
    const IType_enum* create_enum(const char* symbol) override
    {
        TypeRef type = symbol ? record()->storeRecord()->findType(symbol) : nullptr;
        // The symbol may name a struct, so the kind is tested before the type is presented as an
        // enum; create_struct does the reverse.
        return type && type->kind == IType::TK_ENUM ? makeTypeViewAs<IType_enum>(type) : nullptr;
    }
    const IType_float* create_float() override { return makeTypeViewAs<IType_float>(simpleType(IType::TK_FLOAT)); }
    const IType_double* create_double() override
    {
        return makeTypeViewAs<IType_double>(simpleType(IType::TK_DOUBLE));
    }
    const IType_string* create_string() override
    {
        return makeTypeViewAs<IType_string>(simpleType(IType::TK_STRING));
    }
    const IType_vector* create_vector(const IType_atomic* element, std::size_t size) override
    {
        // Aliases come off first because the kind test below knows only the bare kinds: an alias
        // of float counts as float, and the vector is built on float itself.
        const TypeRef desc = stripAliases(descOf(element));
        if (!desc || size < 2 || size > 4)
            return nullptr;
        const auto kind = desc->kind;
        if (kind != IType::TK_BOOL && kind != IType::TK_INT && kind != IType::TK_FLOAT && kind != IType::TK_DOUBLE)
            return nullptr;
        return makeTypeViewAs<IType_vector>(vectorType(desc, size));
    }
    const IType_matrix* create_matrix(const IType_vector* column, std::size_t columns) override
    {
        // The column is itself a vector type and columns says how many there are: a float vector
        // of size 3 with 4 columns is accepted, with 5 it is refused. Vectors of bool or int,
        // which create_vector allows, are refused here.
        const TypeRef desc = stripAliases(descOf(column));
        if (!desc || desc->kind != IType::TK_VECTOR || columns < 2 || columns > 4)
            return nullptr;
        const auto kind = desc->element->kind;
        if (kind != IType::TK_FLOAT && kind != IType::TK_DOUBLE)
            return nullptr;
        return makeTypeViewAs<IType_matrix>(matrixType(desc, columns));
    }
    const IType_color* create_color() override { return makeTypeViewAs<IType_color>(simpleType(IType::TK_COLOR)); }
    const IType_array* create_immediate_sized_array(const IType* element, std::size_t size) override
    {
        // Unlike for vectors, aliases are not stripped and the element's kind is not tested, so
        // the element goes into the array type as given; the limit is what bounded allows.
        const TypeRef desc = descOf(element);
        const TypeRef array = desc ? bounded(arrayType(desc, size)) : nullptr;
        return array ? makeTypeViewAs<IType_array>(array) : nullptr;
    }
    const IType_array* create_deferred_sized_array(const IType* element, const char* size) override
    {
        const TypeRef desc = descOf(element);
        const TypeRef array = desc && size ? bounded(deferredArrayType(desc, size)) : nullptr;
        return array ? makeTypeViewAs<IType_array>(array) : nullptr;
    }
    const IType_struct* create_struct(const char* symbol) override
    {
        TypeRef type = symbol ? record()->storeRecord()->findType(symbol) : nullptr;
        return type && type->kind == IType::TK_STRUCT ? makeTypeViewAs<IType_struct>(type) : nullptr;
    }
    const IType_texture* create_texture(IType_texture::Shape shape) override
    {
        // An enum parameter can carry a number outside its enumerators after a cast, so both ends
        // are tested. The test relies on TS_2D and TS_BSDF_DATA being the first and last shapes.
        if (shape < IType_texture::TS_2D || shape > IType_texture::TS_BSDF_DATA)
            return nullptr;
        return makeTypeViewAs<IType_texture>(textureType(shape));
    }
    const IType_light_profile* create_light_profile() override
    {
        return makeTypeViewAs<IType_light_profile>(simpleType(IType::TK_LIGHT_PROFILE));
    }
    const IType_bsdf_measurement* create_bsdf_measurement() override
    {
        return makeTypeViewAs<IType_bsdf_measurement>(simpleType(IType::TK_BSDF_MEASUREMENT));
    }
    const IType_bsdf* create_bsdf() override { return makeTypeViewAs<IType_bsdf>(simpleType(IType::TK_BSDF)); }
    const IType_hair_bsdf* create_hair_bsdf() override
    {
        return makeTypeViewAs<IType_hair_bsdf>(simpleType(IType::TK_HAIR_BSDF));
    }
    const IType_edf* create_edf() override { return makeTypeViewAs<IType_edf>(simpleType(IType::TK_EDF)); }
    const IType_vdf* create_vdf() override { return makeTypeViewAs<IType_vdf>(simpleType(IType::TK_VDF)); }
    IType_list* create_type_list() override { return makeTypeList(); }
    const IType_enum* get_predefined_enum(std::int32_t id) override
    {
        return makeTypeViewAs<IType_enum>(predefinedEnum(id));
    }
    const IType_struct* get_predefined_struct(std::int32_t id) override
    {
        return makeTypeViewAs<IType_struct>(predefinedStruct(id));
    }
    std::int32_t compare(const IType* lhs, const IType* rhs) const override
    {
        return compareTypes(descOf(lhs), descOf(rhs));
    }
    std::int32_t is_compatible(const IType* source, const IType* target) const override
    {
        return compatibility(descOf(source), descOf(target));
    }
};

class ValueFactory final : public Object<IValue_factory>, private Bound
{
public:
    using Bound::Bound;

    IType_factory* get_type_factory() const override { return new TypeFactory(transaction()); }
    IValue_bool* create_bool(bool value) override { return typed<IValue_bool>(makeBool(value)); }
    IValue_int* create_int(std::int32_t value) override { return typed<IValue_int>(makeInt(value)); }
    IValue_enum* create_enum(const IType_enum* type, std::size_t index) override
    {
        return typed<IValue_enum>(makeEnum(descOf(type), index));
    }
    IValue_float* create_float(float value) override { return typed<IValue_float>(makeFloat(value)); }
    IValue_double* create_double(double value) override { return typed<IValue_double>(makeDouble(value)); }
    IValue_string* create_string(const char* value) override { return typed<IValue_string>(makeString(value)); }
    // The value starts out as the default of its type, for the caller to fill in; matrices, arrays
    // and structs are made the same way.
    IValue_vector* create_vector(const IType_vector* type) override
    {
        return typed<IValue_vector>(createDefaultValue(descOf(type)));
    }
    IValue_matrix* create_matrix(const IType_matrix* type) override
    {
        return typed<IValue_matrix>(createDefaultValue(descOf(type)));
    }
    IValue_color* create_color(float red, float green, float blue) override
    {
        return typed<IValue_color>(makeColor(red, green, blue));
    }
    IValue_array* create_array(const IType_array* type) override
    {
        return typed<IValue_array>(createDefaultValue(descOf(type)));
    }
    IValue_struct* create_struct(const IType_struct* type) override
    {
        return typed<IValue_struct>(createDefaultValue(descOf(type)));
    }
    IValue_invalid_df* create_invalid_df(const IType_reference* type) override
    {
        return typed<IValue_invalid_df>(createDefaultValue(descOf(type)));
    }
    IValue_texture* create_texture(const IType_texture* type, const char* value) override
    {
        return typed<IValue_texture>(makeResource(descOf(type), value));
    }
    // Takes no type argument, as light profiles have a single type; the same goes for BSDF
    // measurements, while textures differ by shape.
    IValue_light_profile* create_light_profile(const char* value) override
    {
        return typed<IValue_light_profile>(makeResource(simpleType(IType::TK_LIGHT_PROFILE), value));
    }
    IValue_bsdf_measurement* create_bsdf_measurement(const char* value) override
    {
        return typed<IValue_bsdf_measurement>(makeResource(simpleType(IType::TK_BSDF_MEASUREMENT), value));
    }
    IValue* create(const IType* type) override { return createDefaultValue(descOf(type)); }
    IValue* clone(const IValue* value) override
    {
        const ValueHolder* holder = valueOf(value);
        return holder ? holder->cloneValue() : nullptr;
    }
    std::int32_t compare(const IValue* lhs, const IValue* rhs) const override { return compareValues(lhs, rhs); }

private:
    /// The value as the interface asked for, null when it is not one.
    template<class I>
    static I* typed(IValue* value)
    {
        // held takes over the reference the value was made with. get_interface gives the caller
        // its own before held drops the first, so one reference is left. When the value lacks the
        // interface, the result is null and held releases the value, so nothing leaks.
        Handle<IValue> held(value);
        return held ? static_cast<I*>(held->get_interface(I::IID)) : nullptr;
    }
};

class ExpressionFactory final : public Object<IExpression_factory>, private Bound
{
public:
    using Bound::Bound;

    IValue_factory* get_value_factory() const override { return new ValueFactory(transaction()); }
    IExpression_constant* create_constant(IValue* value) override
    {
        // Values that valueOf does not recognise are refused because cloneExpression uses the
        // result of valueOf on a constant's value without a test.
        return valueOf(value) ? makeConstant(value) : nullptr;
    }
    IExpression_call* create_call(const char* name) override
    {
        if (!name || !record())
            return nullptr;
        // The element is looked up only for its type; the expression stores the name and that
        // type, not the element. callType is null for kinds that cannot be called, such as a
        // GenericElement, so naming one gives null, just as an unknown name does.
        const auto element = record()->find(name);
        TypeRef type = element ? element->callType() : nullptr;
        return type ? makeCall(name, std::move(type)) : nullptr;
    }
    IExpression_parameter* create_parameter(const IType* type, std::size_t index) override
    {
        TypeRef desc = descOf(type);
        return desc ? makeParameter(std::move(desc), index) : nullptr;
    }
    IExpression_list* create_expression_list() override { return makeExpressionList(); }
    IAnnotation* create_annotation(const char* name, const IExpression_list* arguments) override
    {
        // A null name has to stop here, since makeAnnotation takes a std::string, which cannot be
        // built from a null pointer. Null arguments may pass and become an empty list.
        return name ? makeAnnotation(name, arguments) : nullptr;
    }
    IAnnotation_block* create_annotation_block() override { return makeAnnotationBlock(); }
    IExpression* clone(const IExpression* expression) override { return cloneExpression(expression); }
};

// Does not change after construction, so sharing one between holders needs no copy. The pointer
// from get_string leads into m_text and is good only while the message lives.
class Message final : public Object<IMessage>
{
public:
    Message(std::int32_t kind, Message_severity severity, std::string text)
        : m_kind(kind), m_severity(severity), m_text(std::move(text))
    {
    }
    std::int32_t get_kind() const override { return m_kind; }
    Message_severity get_severity() const override { return m_severity; }
    const char* get_string() const override { return m_text.c_str(); }

private:
    std::int32_t m_kind;
    Message_severity m_severity;
    std::string m_text;
};

// Messages are only appended, so a message keeps its index. Error indices count separately: if
// message 0 is milder than an error and message 1 is an error, get_error_message(0) gives message
// 1.
class ExecutionContext final : public Object<IMdl_execution_context>
{
public:
    std::size_t get_messages_count() const override { return m_messages.size(); }
    const IMessage* get_message(std::size_t index) const override
    {
        return index < m_messages.size() ? retained(m_messages[index].get()) : nullptr;
    }
    std::size_t get_error_messages_count() const override { return errors().size(); }
    const IMessage* get_error_message(std::size_t index) const override
    {
        const auto found = errors();
        return index < found.size() ? retained(found[index]) : nullptr;
    }
    void add(std::int32_t kind, Message_severity severity, const char* text)
    {
        // Null text is stored as an empty string, because a std::string must not be built from a
        // null pointer.
        m_messages.emplace_back(new Message(kind, severity, text ? text : ""));
    }

private:
    // Collects plain pointers, good while m_messages holds the messages; get_error_message adds a
    // reference before one leaves the class. The scan runs anew on each call, so walking all
    // errors by index costs one full pass per error.
    std::vector<const IMessage*> errors() const
    {
        std::vector<const IMessage*> found;
        for (const auto& message : m_messages) {
            // Lower severity values are graver, so the comparison takes in errors and whatever
            // ranks above them.
            if (message->get_severity() <= Message_severity::Error)
                found.push_back(message.get());
        }
        return found;
    }
    std::vector<Handle<IMessage>> m_messages;
};

class MdlFactory final : public Object<IMdl_factory>
{
public:
    explicit MdlFactory(std::shared_ptr<SdkState> state) : m_state(std::move(state)) {}
    IType_factory* create_type_factory(ITransaction* transaction) override
    {
        return transactionOf(transaction) ? new TypeFactory(transaction) : nullptr;
    }
    IValue_factory* create_value_factory(ITransaction* transaction) override
    {
        return transactionOf(transaction) ? new ValueFactory(transaction) : nullptr;
    }
    IExpression_factory* create_expression_factory(ITransaction* transaction) override
    {
        return transactionOf(transaction) ? new ExpressionFactory(transaction) : nullptr;
    }
    IMdl_execution_context* create_execution_context() override { return new ExecutionContext(); }
    // Gives -5 both for a transaction that transactionOf does not recognise and for a null module
    // name; otherwise the result of createMaterials is returned. materialData is passed on
    // untested, so a null array is for createMaterials to handle. create_variants follows the same
    // pattern.
    std::int32_t create_materials(ITransaction* transaction, const char* moduleName,
                                  const IDynamic_array* materialData) override
    {
        Transaction* own = transactionOf(transaction);
        return own && moduleName ? createMaterials(*own, moduleName, materialData) : -5;
    }
    std::int32_t create_variants(ITransaction* transaction, const char* moduleName,
                                 const IDynamic_array* variantData) override
    {
        Transaction* own = transactionOf(transaction);
        return own && moduleName ? createVariants(*own, moduleName, variantData) : -5;
    }

private:
    std::shared_ptr<SdkState> m_state;
};

} // namespace

IMdl_factory* makeMdlFactory(std::shared_ptr<SdkState> state)
{
    return new MdlFactory(std::move(state));
}

IMdl_execution_context* makeExecutionContext()
{
    return new ExecutionContext();
}

// The way for other library code to add a message, as ExecutionContext is hidden in the unnamed
// namespace and the add method belongs to that class. The cast fails for a null context or one of
// another class; the message is then dropped and false returned.
bool addContextMessage(IMdl_execution_context* context, std::int32_t kind, Message_severity severity,
                       const char* text)
{
    auto* ours = dynamic_cast<ExecutionContext*>(context);
    if (!ours)
        return false;
    ours->add(kind, severity, text);
    return true;
}

} // namespace rsdk::impl
