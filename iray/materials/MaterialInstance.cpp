/*
 * Wraps or creates one instance element and keeps its arguments, textures and sampler settings in
 * step. Construction finds the definition, creates the element if it is absent and then builds the
 * controllers, which stay null when there is no element. Setting a texture builds a sampler value,
 * keeps its attachment data under the parameter's name and makes the value the argument; later
 * tiling and flip changes walk those attachments and set arguments on the instances behind their
 * proxies. Many of these calls can run slots that destroy this object, so several methods take a
 * LifeGuard first and test it before touching m_data again.
 */
#include "iray/materials/MaterialInstance.h"

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/Parameter.h"
#include "iray/materials/ParametersController.h"
#include "iray/materials/TextureAttachments.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"
#include "iray/runtime/LogMgr.h"
#include "iray/scene/SceneElementBase.h"
#include "iray/types/ExpressionConversion.h"
#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLVector.h"
#include "iray/types/TypeConversion.h"
#include "iray/types/TypeMgr.h"

#include <QPointer>

#include <cmath>
#include <unordered_map>

namespace Ptv::IRay {

namespace {

// Drops the message when the context or its log manager is gone. Callers here pass level 2 when
// the element cannot be created and level 1 when a sampler setting is refused.
void logInstanceMessage(Context* context, const std::string& text, int level)
{
    if (context && context->getLogMgr())
        context->getLogMgr()->log(text.c_str(), nullptr, level);
}

// A NaN is unequal even to itself, so a setter given NaN stores and pushes it every time instead
// of returning early.
bool sameFloat(float a, float b)
{
    return a == b && !std::isnan(a) && !std::isnan(b);
}

} // namespace

class MaterialInstance::Data
{
public:
    Data(Context* context, const std::string& name, std::shared_ptr<Definition> definition)
        : context(context)
        , definition(std::move(definition))
        , metadata(std::make_shared<MetadataDict>())
        , element(context, name, rsdk::IScene_element::IID, "Scene_element")
    {
    }

    // Becomes null when the context is destroyed, which is why methods test it before opening a
    // transaction.
    QPointer<Context> context;
    // Stays null when none was passed in and none could be found from an existing element.
    std::shared_ptr<Definition> definition;
    std::shared_ptr<MetadataDict> metadata;
    // Holds the element's name and the life token the guards watch, and takes over the element
    // made in createElement.
    SceneElementBase element;
    // This controller and the two below are built together at the end of construct. Null means
    // that no element was there to build them for.
    std::shared_ptr<ParametersController> parameters;
    std::shared_ptr<AnnotationsController> annotations;
    std::shared_ptr<AnnotationsController> returnAnnotations;
    float tiling = 1.0f;
    float tilingScale[3] = {1.0f, 1.0f, 1.0f};
    // While false, the scale is stored but left out of the value pushed to the samplers.
    bool tilingScaleUsed = false;
    bool flipU = false;
    // V starts flipped and U does not. A clone starts from the same defaults, so it pushes a flip
    // only where the source differs from them.
    bool flipV = true;
    // Keyed by parameter name. An entry keeps alive the sampler graph that the parameter's
    // argument calls, so it must not go while the argument still refers to it.
    std::unordered_map<std::string, ParameterAttachmentData::SPtr> attachments;
};

MaterialInstance::MaterialInstance(Context* const& context, const std::string& name,
                                   std::shared_ptr<Definition> definition)
    : m_data(new Data(context, name, std::move(definition)))
{
    construct({});
}

MaterialInstance::MaterialInstance(Context* const& context, const std::string& name,
                                   std::shared_ptr<Definition> definition,
                                   const std::vector<Ptv::IRay::Data::SPtr>& arguments)
    : m_data(new Data(context, name, std::move(definition)))
{
    construct(arguments);
}

MaterialInstance::~MaterialInstance()
{
    // Attachments and controllers are released while m_data and its element still exist; the
    // element goes last, with the delete.
    m_data->attachments.clear();
    m_data->returnAnnotations.reset();
    m_data->annotations.reset();
    m_data->parameters.reset();
    delete m_data;
}

// Leaves the instance usable but without controllers when the context is gone or no element could
// be found or made; the other methods test for that.
void MaterialInstance::construct(const std::vector<Ptv::IRay::Data::SPtr>& arguments)
{
    Context* context = m_data->context;
    if (!context)
        return;
    const std::string& name = m_data->element.getName();
    // This lookup reads the existing element, so it yields nothing for a new name. Creating an
    // element therefore needs a definition from the caller.
    if (!m_data->definition)
        m_data->definition = findDefinition(name);
    bool present = false;
    {
        // The block ends this read transaction before createElement opens its own.
        TransactionGuard guard = TransactionGuard::plain(*context);
        present = guard.isValid() && rsdk::Handle<const rsdk::IInterface>(guard->access(name.c_str()));
    }
    // The arguments count only for a new element. One already present is wrapped with the
    // arguments it has.
    if (!present && m_data->definition)
        present = createElement(m_data->definition, arguments);
    if (!present)
        return;
    m_data->parameters = std::make_shared<ParametersController>(*context, name);
    m_data->annotations = AnnotationsController::createForDefinition(*context, name);
    m_data->returnAnnotations = AnnotationsController::createForReturnValue(*context, name);
}

// Reads the definition's name from the element, as a material instance or a function call, and
// asks the matching manager for the definition object. Empty when the element, the name or the
// manager is missing.
std::shared_ptr<Definition> MaterialInstance::findDefinition(const std::string& name) const
{
    Context* context = m_data->context;
    std::string definitionName;
    bool material = false;
    {
        // Only the name leaves this block, so the element handle and the transaction are released
        // before a manager is asked.
        TransactionGuard guard = TransactionGuard::plain(*context);
        if (!guard.isValid())
            return {};
        rsdk::Handle<const rsdk::IInterface> element(guard->access(name.c_str()));
        if (auto instance = element.as<const rsdk::IMaterial_instance>()) {
            material = true;
            if (const char* text = instance->get_material_definition())
                definitionName = text;
        } else if (auto call = element.as<const rsdk::IFunction_call>()) {
            if (const char* text = call->get_function_definition())
                definitionName = text;
        }
    }
    if (definitionName.empty())
        return {};
    if (material) {
        if (auto manager = context->getMaterialDefinitionMgr().lock())
            return manager->getMaterialDefinition(toMDLDatabaseName(definitionName));
        return {};
    }
    if (auto manager = context->getFunctionDefinitionMgr().lock())
        return manager->getFunctionDefinition(toMDLDatabaseName(definitionName));
    return {};
}

// Builds the argument list, instantiates the definition, then has the element holder adopt and
// store the result, all in one transaction. Once that transaction is valid, every failure is
// logged and aborts it, so no half-made element is left.
bool MaterialInstance::createElement(const std::shared_ptr<Definition>& definition,
                                     const std::vector<Ptv::IRay::Data::SPtr>& arguments)
{
    Context* context = m_data->context;
    TransactionGuard guard(*context);
    if (!guard.isValid())
        return false;
    const std::string& databaseName = definition->getName();
    // Returns false so that a failing step can log, abort and leave in a single return statement.
    const auto fail = [&](const std::string& text) {
        logInstanceMessage(context, text, 2);
        guard.abort();
        return false;
    };
    ElementReadAccess access(guard.get(), databaseName, context->getMdlFactory());
    auto function = std::dynamic_pointer_cast<FunctionDefinition>(definition);
    // An array constructor takes any number of arguments, so the count check is skipped and
    // positions serve as names: three arguments are listed as "0", "1" and "2".
    const bool arrayConstructor = function && function->isArrayConstructor();
    const std::string mdlName = access.getMDLName();

    rsdk::Handle<rsdk::IExpression_list> list;
    // Without arguments the list stays null and is passed on like that, and no count is compared.
    if (!arguments.empty()) {
        const std::uint64_t count = access.getParameterCount();
        if (!arrayConstructor && count != arguments.size())
            return fail("[" + mdlName + "] " + "Arguments count do not match:" + " definition parameter count ("
                        + std::to_string(count) + ") vs " + " user-provided parameter count ("
                        + std::to_string(arguments.size()) + ").");
        rsdk::Handle<rsdk::IExpression_factory> factory(
            context->getMdlFactory() ? context->getMdlFactory()->create_expression_factory(guard.get()) : nullptr);
        if (!factory)
            return fail("Fail to create IRay material instance from definition: " + databaseName);
        list = rsdk::Handle<rsdk::IExpression_list>(factory->create_expression_list());
        for (std::size_t i = 0; i < arguments.size(); ++i) {
            rsdk::Handle<rsdk::IExpression> expression = dataToExpression(*context, guard.get(), arguments[i]);
            // An argument that is null or has no expression form ends the creation; the message
            // shows its text, or nothing for a null one.
            if (!expression)
                return fail("Could not convert data to expression, data: "
                            + (arguments[i] ? arguments[i]->toString() : std::string()));
            const std::string listName = arrayConstructor ? std::to_string(i) : access.getParameterName(i);
            // A nonzero code refuses the expression. For instance, -2 means the list already holds
            // one under that name, so a repeated name fails the whole creation instead of
            // replacing the earlier argument.
            const int code = list->add_expression(listName.c_str(), expression.get());
            if (code != 0) {
                const std::string reason = code == -2 ? "There is already an expression mapped to " + listName
                                                            + " in the list"
                                           : code == -1 ? std::string("Invalid parameter")
                                                        : std::string("Unexpected failure");
                return fail("[" + mdlName + "] " + "Impossible to assign expression to " + listName + " : "
                            + reason);
            }
        }
    }
    // Both the error code and the handle are checked, as either can report that nothing was made.
    std::int32_t error = 0;
    rsdk::Handle<rsdk::IScene_element> element = access.instantiate(list.get(), error);
    if (error != 0 || !element)
        return fail("Fail to create IRay material instance from definition: " + databaseName);
    // The holder must have the new element before it can store it, and both steps use the
    // transaction that instantiated it.
    if (!m_data->element.adopt(guard.get(), element.get()))
        return fail("Fail to create IRay material instance from definition: " + databaseName);
    if (!m_data->element.store(guard.get()))
        return fail("Fail to store IRay material instance " + m_data->element.getName() + " (from definition: "
                    + databaseName + ")");
    return true;
}

// Works in two passes: the loop gives the copy its textures and sampler settings and collects the
// plain arguments, which are then set together. Empty only when the context is gone or no unique
// name can be made.
MaterialInstance::SPtr MaterialInstance::clone(const std::string& name) const
{
    Context* context = m_data->context;
    if (!context)
        return {};
    std::string cloneName = name;
    if (cloneName.empty()) {
        auto database = context->getDatabase().lock();
        if (!database)
            return {};
        cloneName = database->makeUniqueElementName(getName() + "_clone");
    }
    // Making the copy and every change of it open counted transactions or
    // announce, whose slots may end this instance or the context: the copy
    // is handed back as far as it came.
    const Core::LifeGuard alive(m_data->element.life());
    // Made without arguments; they are brought over below. As the constructor wraps an element
    // that already exists, a caller's name that is taken yields a copy on that element.
    auto copy = std::make_shared<MaterialInstance>(m_data->context, cloneName, m_data->definition);
    if (!alive || !m_data->parameters)
        return copy;
    // The guard is tested first because m_data goes with the instance; reading the other two
    // before it would touch freed memory.
    const auto goneAfter = [&] { return !alive || !m_data->context || !m_data->parameters; };
    // The arguments that are values are set at the end, in one edit of the
    // copy: an edit per argument copied the whole element each time.
    std::vector<std::pair<std::string, Ptv::IRay::Data::SPtr>> values;
    // Read at once too: a read per argument accessed the element each time.
    std::unordered_map<std::string, Ptv::IRay::Data::SPtr> arguments;
    // Names and values are moved into a map so that the loop can look each one up by parameter
    // name.
    for (auto& [name, value] : m_data->parameters->getArguments())
        arguments.emplace(std::move(name), std::move(value));
    if (goneAfter())
        return copy;
    const std::uint64_t count = m_data->parameters->getParameterCount();
    for (std::uint64_t i = 0; i < count; ++i) {
        if (goneAfter())
            return copy;
        Parameter::SPtr parameter = m_data->parameters->getParameter(static_cast<std::size_t>(i));
        if (!parameter)
            continue;
        // A texture held by the parameter is made anew for the clone from
        // its image, with its gamma; a texture parameter without one keeps
        // its argument (a texture made from nothing would drop the
        // instance's own).
        const Texture::SPtr source = parameter->getTexture();
        if (source) {
            const std::shared_ptr<Image> image = source->getImage();
            Context& owner = *m_data->context;
            const Texture::SPtr texture = image ? Texture::create(owner, image) : Texture::create(owner);
            if (texture && !goneAfter()) {
                texture->setGamma(source->getGamma());
                if (goneAfter())
                    return copy;
                copy->setTexture(parameter->getName(), texture, nullptr);
            }
        }
        if (goneAfter())
            return copy;
        // All three settings are read before the first setter runs, since a setter's slot may end
        // this instance. Once the copy has taken them, further texture parameters find them equal
        // and push nothing, except for a NaN tiling.
        if (source || parameter->isTexture()) {
            // The sampler settings follow the first texture parameter.
            const bool flipU = getFlipU();
            const bool flipV = getFlipV();
            const float tiling = getTiling();
            if (copy->getFlipU() != flipU)
                copy->setFlipU(flipU);
            if (copy->getFlipV() != flipV)
                copy->setFlipV(flipV);
            if (!sameFloat(copy->getTiling(), tiling))
                copy->setTiling(tiling);
        }
        // A parameter with a texture got its argument from setTexture above; adding the source's
        // argument as well would make the copy call the source's sampler graph.
        if (source || goneAfter())
            continue;
        const auto argument = arguments.find(parameter->getName());
        if (argument == arguments.end())
            continue;
        // Clears a texture the copy may hold for this parameter, as the batch below sets values
        // without detaching any.
        copy->detachTexture(parameter->getName());
        values.emplace_back(parameter->getName(), argument->second);
    }
    if (!values.empty() && !goneAfter() && copy->m_data->parameters) {
        // A local owner keeps the controller alive should a slot in setArguments replace or drop
        // the copy's own.
        const std::shared_ptr<ParametersController> parameters = copy->m_data->parameters;
        parameters->setArguments(values);
    }
    return copy;
}

const std::string& MaterialInstance::getName() const { return m_data->element.getName(); }
const std::shared_ptr<Definition>& MaterialInstance::getDefinition() const { return m_data->definition; }
const std::shared_ptr<MetadataDict>& MaterialInstance::getMetadata() const { return m_data->metadata; }
const std::shared_ptr<ParametersController>& MaterialInstance::getParametersController() const
{
    return m_data->parameters;
}
const std::shared_ptr<AnnotationsController>& MaterialInstance::getAnnotationsController() const
{
    return m_data->annotations;
}
const std::shared_ptr<AnnotationsController>& MaterialInstance::getReturnAnnotationsController() const
{
    return m_data->returnAnnotations;
}

// Reads the type from the element itself. A missing context, transaction or element gives an empty
// result, with neither type nor annotations.
ReturnValue MaterialInstance::getReturnValue() const
{
    ReturnValue result;
    Context* context = m_data->context;
    if (!context)
        return result;
    Type::SPtr type;
    bool known = false;
    {
        TransactionGuard guard = TransactionGuard::plain(*context);
        if (!guard.isValid())
            return result;
        rsdk::Handle<const rsdk::IInterface> element(guard->access(getName().c_str()));
        if (auto call = element.as<const rsdk::IFunction_call>()) {
            rsdk::Handle<const rsdk::IType> returnType(call->get_return_type());
            type = convertIType(*context, returnType.get());
            known = true;
        } else if (element.as<const rsdk::IMaterial_instance>()) {
            known = true;
        }
    }
    if (!known)
        return result;
    // Reached with a null type by a material instance, or by a call whose return type did not
    // convert. With a FunctionDefinition the type stays null rather than being taken for a
    // material.
    if (!type && !std::dynamic_pointer_cast<FunctionDefinition>(m_data->definition))
        type = getArrayType(*context, "mdl::material");
    result.type = type;
    result.annotations = m_data->annotations;
    return result;
}

bool MaterialInstance::existsInDatabase() const
{
    if (!m_data->context)
        return false;
    return m_data->element.exists();
}

bool MaterialInstance::getArgument(const std::string& name, Ptv::IRay::Data::SPtr& value) const
{
    return m_data->parameters && m_data->parameters->getArgument(name, value);
}

bool MaterialInstance::setArgument(const std::string& name, const Ptv::IRay::Data::SPtr& value)
{
    // The texture goes only once the new value took its place: a refused
    // value is not committed, and the argument keeps calling the texture's
    // sampler graph, which must stay with it.
    // The setting's counted transaction may end the instance in a slot.
    const Core::LifeGuard alive(m_data->element.life());
    // The guard is tested last, after the setting has run, so m_data is not used again if a slot
    // ended the instance. False can thus also mean that the value was set but this object is gone.
    if (!m_data->parameters || !m_data->parameters->setArgument(name, value) || !alive)
        return false;
    detachTexture(name);
    return true;
}

// Sets the value alone and leaves the parameter's texture and attachment data in place, unlike
// setArgument.
bool MaterialInstance::setArgumentValue(const std::string& name, const Ptv::IRay::Data::SPtr& value)
{
    return m_data->parameters && m_data->parameters->setArgument(name, value);
}

bool MaterialInstance::resetArgument(const std::string& name)
{
    detachTexture(name);
    if (m_data->parameters)
        m_data->parameters->resetArgument(name);
    return true;
}

// Resets the value alone; the texture and attachment data stay.
bool MaterialInstance::resetArgumentValue(const std::string& name)
{
    return m_data->parameters && m_data->parameters->resetArgument(name);
}

void MaterialInstance::resetArguments()
{
    if (!m_data->parameters)
        return;
    // One counted transaction and one edit reset every argument; its slots
    // may end the instance, which the controller outlives here.
    const std::shared_ptr<ParametersController> parameters = m_data->parameters;
    parameters->resetArguments();
}

Texture::SPtr MaterialInstance::getTexture(const std::string& name) const
{
    return m_data->parameters ? getTexture(m_data->parameters->getParameter(name)) : Texture::SPtr();
}

// The texture is kept by the Parameter object, not in the attachments map, so it is there only
// after a setTexture that succeeded.
Texture::SPtr MaterialInstance::getTexture(const std::shared_ptr<Parameter>& parameter) const
{
    return parameter ? parameter->getTexture() : Texture::SPtr();
}

bool MaterialInstance::setTexture(const std::string& name, const Texture::SPtr& texture,
                                  const std::shared_ptr<ParameterAttachment>& attachment)
{
    return setTexture(m_data->parameters ? m_data->parameters->getParameter(name) : Parameter::SPtr(), texture,
                      attachment);
}

// Runs in a fixed order: set the old attachment aside, build the sampler value, keep and configure
// its new attachment, set the argument, and record the texture last. A refusal at the argument
// puts the old attachment back.
bool MaterialInstance::setTexture(const std::shared_ptr<Parameter>& parameter, const Texture::SPtr& texture,
                                  const std::shared_ptr<ParameterAttachment>& attachment)
{
    if (!parameter || !texture || !m_data->context || !m_data->parameters)
        return false;
    const std::string& name = parameter->getName();
    // The previous graph stays alive until the new value took its place:
    // a refused value leaves the argument calling it, so it comes back.
    const ParameterAttachmentData::SPtr previous = getAttachmentData(name);
    m_data->attachments.erase(name);
    // Making the sampler graph, its settings and the argument opens
    // counted transactions, whose slots may end the instance.
    const Core::LifeGuard alive(m_data->element.life());
    ParameterAttachmentData::SPtr data;
    // Returns the value for the argument and fills data with the sampler graph behind it. Data may
    // stay empty, and then no attachment is kept.
    const Ptv::IRay::Data::SPtr value =
        buildTextureSamplerValue(*m_data->context, data, parameter->getType(), parameter->getGammaType(),
                                 parameter->getUsage(), texture, attachment);
    if (!alive)
        return false;
    // Tiling and flips are applied before the argument is set, so the parameter never calls a
    // sampler that lacks them.
    if (data)
        setAttachmentData(name, data);
    if (!alive || !m_data->parameters)
        return false;
    const bool set = value && m_data->parameters->setArgument(name, value);
    if (!alive)
        return false;
    if (!set) {
        m_data->attachments.erase(name);
        if (previous)
            m_data->attachments[name] = previous;
        return false;
    }
    // Recorded only now, so a refused texture is not reported by getTexture or carried over by
    // clone.
    parameter->setTexture(texture);
    return true;
}

// Reuses the texture the parameter holds, so others sharing that texture see the new image too.
// The sampler value is then built again in either case.
bool MaterialInstance::setImage(const std::string& name, const std::shared_ptr<Image>& image,
                                const std::shared_ptr<ParameterAttachment>& attachment)
{
    const Parameter::SPtr parameter = m_data->parameters ? m_data->parameters->getParameter(name) : Parameter::SPtr();
    if (!image || !parameter || !m_data->context)
        return false;
    if (const Texture::SPtr held = parameter->getTexture()) {
        // The texture announces the change: a slot may end the instance.
        const Core::LifeGuard alive(m_data->element.life());
        held->setImage(image);
        // The guard must be tested before setTexture, which reads m_data at once.
        return alive && setTexture(parameter, held, attachment);
    }
    const Texture::SPtr texture = Texture::create(*m_data->context, image);
    return texture && setTexture(parameter, texture, attachment);
}

// Forgets the texture and its attachment data but does not touch the argument. A caller therefore
// has to give the argument a new value, or have done so already, as setArgument does.
bool MaterialInstance::detachTexture(const std::string& name)
{
    if (m_data->parameters)
        if (Parameter::SPtr parameter = m_data->parameters->getParameter(name))
            parameter->setTexture({});
    m_data->attachments.erase(name);
    return true;
}

ParameterAttachmentData::SPtr MaterialInstance::getAttachmentData(const std::string& name) const
{
    const auto found = m_data->attachments.find(name);
    return found == m_data->attachments.end() ? ParameterAttachmentData::SPtr() : found->second;
}

void MaterialInstance::setAttachmentData(const std::string& name, const ParameterAttachmentData::SPtr& data)
{
    // Empty data is a way to remove the entry: it goes here and nothing replaces it.
    m_data->attachments.erase(name);
    if (!data)
        return;
    // Each setting opens a counted transaction, whose slots may end the
    // instance.
    // A slot's exception applies the later settings all the same, and
    // leaves once the attachment is kept.
    const Core::LifeGuard alive(m_data->element.life());
    // Copied because the reference can point into a Parameter, as it does when setTexture calls,
    // and a slot may end that object before the name is used below.
    const std::string kept = name;
    Core::FirstFailure failure;
    for (const SamplerSetting setting : {Tiling, FlipU, FlipV}) {
        failure.run([&] { applySamplerSetting(data, setting); });
        if (!alive)
            return failure.rethrow();
    }
    // Kept only after the settings ran, so a pushSamplerSetting started from one of their slots
    // does not reach this attachment yet.
    m_data->attachments[kept] = data;
    failure.rethrow();
}

float MaterialInstance::getTiling() const { return m_data->tiling; }

// An unchanged value returns before any sampler is touched, which spares a transaction for each
// attachment. The new value is stored first because the push reads it from m_data.
void MaterialInstance::setTiling(float tiling)
{
    if (sameFloat(tiling, m_data->tiling))
        return;
    m_data->tiling = tiling;
    pushSamplerSetting(Tiling);
}

void MaterialInstance::getTilingScale(float& x, float& y, float& z) const
{
    x = m_data->tilingScale[0];
    y = m_data->tilingScale[1];
    z = m_data->tilingScale[2];
}

// Shares the Tiling setting, as the samplers take one vector for both. The push happens even while
// the scale is unused, and then sends the plain tiling again.
void MaterialInstance::setTilingScale(float x, float y, float z)
{
    if (sameFloat(x, m_data->tilingScale[0]) && sameFloat(y, m_data->tilingScale[1])
        && sameFloat(z, m_data->tilingScale[2]))
        return;
    m_data->tilingScale[0] = x;
    m_data->tilingScale[1] = y;
    m_data->tilingScale[2] = z;
    pushSamplerSetting(Tiling);
}

bool MaterialInstance::isTilingScaleUsed() const { return m_data->tilingScaleUsed; }

// Switching changes the vector the samplers get although neither tiling nor scale changed, so it
// has to be pushed.
void MaterialInstance::setTilingScaleUsed(bool used)
{
    if (used == m_data->tilingScaleUsed)
        return;
    m_data->tilingScaleUsed = used;
    pushSamplerSetting(Tiling);
}

bool MaterialInstance::getFlipU() const { return m_data->flipU; }

void MaterialInstance::setFlipU(bool flip)
{
    if (flip == m_data->flipU)
        return;
    m_data->flipU = flip;
    pushSamplerSetting(FlipU);
}

bool MaterialInstance::getFlipV() const { return m_data->flipV; }

void MaterialInstance::setFlipV(bool flip)
{
    if (flip == m_data->flipV)
        return;
    m_data->flipV = flip;
    pushSamplerSetting(FlipV);
}

// True as soon as one attachment has both a proxy and a parameter name for the setting, the same
// two things applySamplerSetting needs. The enum values 0 to 2 index the entries.
bool MaterialInstance::hasSamplerParameter(SamplerSetting setting) const
{
    for (const auto& [name, data] : m_data->attachments)
        if (data && data->entries[setting].proxy && !data->entries[setting].parameterName.empty())
            return true;
    return false;
}

bool MaterialInstance::acceptsParameter(const std::string& name) const
{
    if (m_data->parameters)
        m_data->parameters->getParameter(name);
    return true;
}

// Replaces the controller with a new one for the same element name. Whoever holds the earlier one
// by shared pointer keeps it, and without a context nothing changes.
void MaterialInstance::rebuildParametersController()
{
    if (m_data->context)
        m_data->parameters = std::make_shared<ParametersController>(*m_data->context, getName());
}

void MaterialInstance::rebuildDefinitionAnnotationsController()
{
    if (m_data->context)
        m_data->annotations = AnnotationsController::createForDefinition(*m_data->context, getName());
}

void MaterialInstance::rebuildReturnValueAnnotationsController()
{
    if (m_data->context)
        m_data->returnAnnotations = AnnotationsController::createForReturnValue(*m_data->context, getName());
}

void MaterialInstance::pushSamplerSetting(SamplerSetting setting)
{
    // Each setting opens a counted transaction, whose slots may end the
    // instance or change its attachments: a snapshot is walked while the
    // instance lives.
    std::vector<ParameterAttachmentData::SPtr> attached;
    attached.reserve(m_data->attachments.size());
    for (const auto& [name, data] : m_data->attachments)
        attached.push_back(data);
    const Core::LifeGuard alive(m_data->element.life());
    Core::FirstFailure failure;
    for (const ParameterAttachmentData::SPtr& data : attached) {
        // Tested before each step because applySamplerSetting reads the settings from m_data, even
        // though the snapshot itself would survive.
        if (!alive)
            break;
        failure.run([&] { applySamplerSetting(data, setting); });
    }
    // An exception from one attachment does not stop the others from being set; the first one
    // caught leaves here.
    failure.rethrow();
}

// Turns the current setting into a value and sets it as an argument of the instance behind the
// entry's proxy. Attachments without a proxy, parameter name or target do not offer this setting
// and are passed over silently.
void MaterialInstance::applySamplerSetting(const ParameterAttachmentData::SPtr& data, SamplerSetting setting)
{
    if (!data)
        return;
    const ParameterAttachmentData::Entry& entry = data->entries[setting];
    if (!entry.proxy || entry.parameterName.empty())
        return;
    const MaterialInstance::SPtr& target = entry.proxy->getMaterialInstance();
    if (!target)
        return;
    Ptv::IRay::Data::SPtr value;
    const char* failure = nullptr;
    switch (setting) {
    case Tiling: {
        const float t = m_data->tiling;
        const float* s = m_data->tilingScale;
        // With tiling 2 and scale (1, 0.5, 3) this gives (2, 1, 6) when the scale is used and (2,
        // 2, 2) when it is not.
        value = m_data->tilingScaleUsed ? MDLVector::create(t * s[0], t * s[1], t * s[2]) : MDLVector::create(t, t, t);
        failure = "Unable to set the Tiling parameter value";
        break;
    }
    case FlipU:
        value = MDLBoolean::create(m_data->flipU);
        failure = "Unable to set the FlipU parameter value";
        break;
    case FlipV:
        value = MDLBoolean::create(m_data->flipV);
        failure = "Unable to set the FlipV parameter value";
        break;
    }
    // The setting's counted transaction may end this instance in a slot;
    // the target and the entry are held here.
    const Core::LifeGuard alive(m_data->element.life());
    const MaterialInstance::SPtr heldTarget = target;
    const std::string parameterName = entry.parameterName;
    // Taken beforehand like the target and the name, and it turns null by itself if the context is
    // destroyed, in which case nothing is logged.
    const QPointer<Context> context = m_data->context;
    // Goes through setArgument, so a texture driving that parameter of the target is detached. The
    // refusal is logged only while this instance lives, because false is also returned when the
    // target ended in a slot.
    if (!heldTarget->setArgument(parameterName, value) && alive)
        logInstanceMessage(context, failure, 1);
}

} // namespace Ptv::IRay
