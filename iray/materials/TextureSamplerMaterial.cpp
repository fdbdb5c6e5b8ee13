// The graph of sampler calls through which a texture drives a parameter.
#include "iray/materials/TextureAttachments.h"

#include "iray/materials/FunctionDefinition.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/ParameterAttachmentFileTexture.h"
#include "iray/materials/ParameterAttachmentPtvTangentSpacePluginNormalTexture.h"
#include "iray/materials/ParameterAttachmentTangentSpaceNormalTexture.h"
#include "iray/materials/ParametersController.h"
#include "iray/modules/MDLModule.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLCall.h"
#include "iray/types/MDLEnum.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLTextureReference.h"
#include "iray/types/MDLTypeBoolean.h"
#include "iray/types/MDLTypeCall.h"
#include "iray/types/MDLTypeStruct.h"
#include "iray/types/MDLTypeTextureReference.h"

#include <QPointer>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Ptv::IRay {

namespace {

// Shared by all definition names and contexts. It advances with each key made, even if the call is
// not created afterwards, so numbers may be skipped.
std::int32_t samplerKeyCounter = 0;

// A gamma that is already set wins: 2.2 stays, and only a value within 0.0001 of zero is replaced.
// Type 3 means that the usage decides; other types are passed on unchanged.
void applyTextureGamma(const Texture::SPtr& texture, std::int32_t gammaType, const std::string& usage)
{
    if (std::fabs(texture->getGamma()) >= 1e-4f)
        return;
    if (gammaType != 3) {
        texture->setGammaMode(gammaType);
        return;
    }
    std::string lower = usage;
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values, which bytes beyond ASCII can have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "color" may stand anywhere in the usage, but the other words must match as a whole:
    // "Base_Color" and "Diffuse" give mode 1, "diffuse_map" gives mode 2.
    const bool colour = lower.find("color") != std::string::npos || lower == "diffuse" || lower == "emissive"
                        || lower == "specular";
    texture->setGammaMode(colour ? 1 : 2);
}

// The texts are looked up as value names of the mode enum in buildTextureSamplerValue, so they
// must match its spelling exactly.
const char* tangentSpaceModeName(std::int32_t mode)
{
    switch (mode) {
    case 1:
        return "Mikk";
    case 2:
        return "Unreal";
    case 3:
        return "Unity";
    default:
        return "None";
    }
}

// Links two calls of the graph: the value holds only the name of the instance, which becomes the
// argument of the next call. Without a proxy or instance the name is empty, so callers test first
// where that matters.
std::shared_ptr<MDLCall> callNaming(const MaterialInstanceProxy::SPtr& proxy)
{
    auto call = MDLCall::create(MDLTypeCall::create());
    call->setName(proxy && proxy->getMaterialInstance() ? proxy->getMaterialInstance()->getName() : std::string());
    return call;
}

// Searches the definition's own module for a field access that takes the struct as its one
// parameter and returns the wanted type. Only type names are compared, so if two fields share a
// type, the first in module order is taken.
FunctionDefinition::SPtr findFieldAccess(const FunctionDefinition::SPtr& definition, const std::string& structName,
                                         const std::string& memberTypeName)
{
    const auto module = definition->getModule();
    if (!module)
        return {};
    for (const FunctionDefinition::SPtr& candidate : module->getFunctionDefinitions()) {
        if (!candidate || !candidate->isFieldAccess())
            continue;
        const auto parameters = candidate->getParametersController();
        if (!parameters || parameters->getParameterCount() != 1)
            continue;
        const Type::SPtr parameterType = parameters->getParameterType(0);
        const Type::SPtr returnType = candidate->getReturnValue().type;
        if (parameterType && returnType && parameterType->getName().str() == structName
            && returnType->getName().str() == memberTypeName)
            return candidate;
    }
    return {};
}

} // namespace

// The signature is cut off at the last parenthesis. With the counter at 4, "mdl::base::f(int)"
// gives the prefix, the database form of "mdl::base::f" and "_4"; the next key ends in "_5".
std::string makeTextureSamplerKey(const std::string& definitionName)
{
    const std::size_t open = definitionName.rfind('(');
    const std::string simple = open == std::string::npos ? definitionName : definitionName.substr(0, open);
    return "texture_sampler_material_" + toMDLDatabaseName(simple) + "_" + std::to_string(samplerKeyCounter++);
}

std::shared_ptr<MaterialInstanceProxy> createTextureSamplerCall(Context& context,
                                                                const std::shared_ptr<FunctionDefinition>& definition)
{
    if (!definition)
        return {};
    const std::string key = makeTextureSamplerKey(definition->getName());
    const auto manager = context.getMaterialInstanceMgr().lock();
    return manager ? manager->createMaterialInstance(key, definition) : nullptr;
}

// Builds from the sampler outwards: the sampler with its texture, then the coordinate chain, then
// a field access if the sampler returns a struct. Each step that may run slots is followed by a
// test of `contextLives`, and `context` must not be used before that test.
Data::SPtr buildTextureSamplerValue(Context& context, ParameterAttachmentData::SPtr& slot,
                                    const Type::SPtr& parameterType, std::int32_t gammaType, const std::string& usage,
                                    const Texture::SPtr& texture, const ParameterAttachment::SPtr& attachment)
{
    if (!texture)
        return {};
    // The graph is made in counted transactions, whose slots may end the
    // context: the making stops then.
    const QPointer<Context> contextLives(&context);
    applyTextureGamma(texture, gammaType, usage);
    if (!contextLives)
        return {};
    // A texture parameter takes the texture directly, so no calls are made and the slot stays as
    // it is. The gamma has already been set by then.
    if (dynamic_cast<const MDLTypeTextureReference*>(parameterType.get())) {
        auto reference = MDLTextureReference::create(MDLTypeTextureReference::create(0, Type::None));
        reference->setValue(texture->getName());
        return reference;
    }
    ParameterAttachment::SPtr chosen = attachment;
    if (!chosen)
        chosen = createDefaultParameterAttachment(context, parameterType, MDLTypeTextureReference::create(0, Type::None));
    // Only texture attachments with a definition can be built. This also covers the case where no
    // default attachment fits the parameter type.
    auto textureAttachment = std::dynamic_pointer_cast<ParameterAttachmentTexture>(chosen);
    if (!textureAttachment || !textureAttachment->getDefinition())
        return {};
    const FunctionDefinition::SPtr samplerDefinition = textureAttachment->getDefinition();

    // Collected locally and moved into the record at the end, so an early return leaves the
    // caller's slot with its former record.
    std::vector<MaterialInstanceProxy::SPtr> calls;
    const MaterialInstanceProxy::SPtr sampler = createTextureSamplerCall(context, samplerDefinition);
    if (!contextLives || !sampler || !sampler->getMaterialInstance())
        return {};
    calls.push_back(sampler);
    const MaterialInstance::SPtr samplerInstance = sampler->getMaterialInstance();
    if (!samplerInstance->setTexture(textureAttachment->getTextureParameterName(), texture, nullptr)
        || !contextLives)
        return {};

    // If the enum cannot be made, the sampler keeps its own mono setting and the build goes on; if
    // the argument is refused, the build ends.
    if (std::dynamic_pointer_cast<ParameterAttachmentFileTexture>(textureAttachment)) {
        if (auto mono = MDLEnum::create(context, toMDLDatabaseName("::base::mono_mode"))) {
            mono->setValueByName("mono_average");
            if (!samplerInstance->setArgument("mono_source", mono) || !contextLives)
                return {};
        }
    }
    if (auto plugin = std::dynamic_pointer_cast<ParameterAttachmentPtvTangentSpacePluginNormalTexture>(textureAttachment)) {
        const auto parameters = samplerInstance->getParametersController();
        // A sampler without a "mode" parameter cannot carry the plugin's settings, so the build is
        // given up before either is set.
        if (!parameters || parameters->getParameterIndex("mode") < 0)
            return {};
        if (auto mode = MDLEnum::create(context, toMDLDatabaseName("::ptv::base::core::tangent_space_plugin_mode"))) {
            mode->setValueByName(tangentSpaceModeName(plugin->getTangentSpaceMode()));
            samplerInstance->setArgument("mode", mode);
        }
        samplerInstance->setArgument("force_compute_tangent_space",
                                     MDLBoolean::create(MDLTypeBoolean::create(), plugin->getForceComputeTangentSpace()));
        if (!contextLives)
            return {};
    }

    auto data = std::make_shared<ParameterAttachmentData>();
    const auto functions = context.getFunctionDefinitionMgr().lock();
    // Gives an empty definition when the manager is gone; createTextureSamplerCall then returns an
    // empty call.
    const auto lookup = [&](const char* name) {
        return functions ? functions->getFunctionDefinitions(toMDLDatabaseName(name)) : FunctionDefinition::SPtr();
    };
    const MaterialInstanceProxy::SPtr scaling = createTextureSamplerCall(context, lookup("mdl::base::rotation_translation_scale"));
    if (!contextLives)
        return {};
    // Tiling is recorded as the "scaling" argument of this call. Without the call, the entry and
    // the list hold an empty proxy and the sampler keeps its own coordinates, so readers of the
    // record must allow for that.
    data->entries[MaterialInstance::Tiling] = {scaling, "scaling"};
    calls.push_back(scaling);
    if (scaling) {
        const MaterialInstanceProxy::SPtr transform =
            createTextureSamplerCall(context, lookup("mdl::base::transform_coordinate"));
        if (!contextLives)
            return {};
        calls.push_back(transform);
        if (transform && transform->getMaterialInstance()) {
            // Uses the context, so it is run only after `contextLives` has been tested. It logs
            // and returns: a texture without tiling is still delivered.
            const auto fail = [&] {
                if (context.getLogMgr())
                    context.getLogMgr()->log("Unable to set the Tiling parameter value", nullptr, 1);
            };
            // The chain runs from scaling into transform, and below from transform into the
            // sampler's coordinate parameter.
            if (!transform->getMaterialInstance()->setArgument("transform", callNaming(scaling)) && contextLives)
                fail();
            if (!contextLives)
                return {};
            if (!samplerInstance->setArgument(textureAttachment->getCoordinateParameterName(), callNaming(transform))
                && contextLives)
                fail();
            if (!contextLives)
                return {};
        }
    }
    // The flips are parameters of the sampler itself, so these entries point at it and need no
    // further call.
    if (auto normal = std::dynamic_pointer_cast<ParameterAttachmentTangentSpaceNormalTexture>(textureAttachment)) {
        data->entries[MaterialInstance::FlipU] = {sampler, normal->getFlipTangentUParameterName()};
        data->entries[MaterialInstance::FlipV] = {sampler, normal->getFlipTangentVParameterName()};
    }

    MaterialInstanceProxy::SPtr output = sampler;
    const Type::SPtr returnType = samplerDefinition->getReturnValue().type;
    // A struct cannot feed the parameter directly. One more call picks the member whose type is
    // that of the parameter and takes the sampler's place as output.
    if (dynamic_cast<const MDLTypeStruct*>(returnType.get())) {
        const FunctionDefinition::SPtr access = findFieldAccess(
            samplerDefinition, returnType->getName().str(), parameterType ? parameterType->getName().str() : "");
        if (!access)
            return {};
        const MaterialInstanceProxy::SPtr field = createTextureSamplerCall(context, access);
        calls.push_back(field);
        if (!contextLives || !field || !field->getMaterialInstance())
            return {};
        if (!field->getMaterialInstance()->setArgument("s", callNaming(sampler)) || !contextLives)
            return {};
        output = field;
    }
    // The list is in order of creation, not of data flow: sampler, scaling, transform and then the
    // field access, where there is one.
    data->calls = std::move(calls);
    slot = data;
    // Names the last call only; the others are reached through its arguments.
    return callNaming(output);
}

} // namespace Ptv::IRay
