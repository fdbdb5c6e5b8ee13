/*
 * Applies the environment, dome and ground settings of a scene to the attributes of its options
 * element, and caches each value it has written. A setter compares the new value with the cache,
 * and only a change goes on to a counted transaction that finds the scene, edits its options and
 * writes one attribute. The environment function is a reference to a material instance made on
 * first use, and the texture is bound to the spherical one of these. Opening a transaction or
 * making an instance can run slots that destroy the controller, so longer sequences watch its life
 * mark before they go on.
 */
#include "iray/scene/SceneEnvironmentController.h"

#include "core/LifeGuard.h"
#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/scene/Image.h"
#include "iray/scene/SceneAttributes.h"
#include "iray/scene/SceneElementBase.h"
#include "iray/scene/Texture.h"
#include "iray/types/MDLNames.h"
#include "platform/rsdk/SceneElements.h"

#include <QPointer>

#include <functional>

namespace Ptv::IRay {

namespace {

// Indexed by the environment function number, and in step with the two slots of `functions`: 0 is
// sun and sky, 1 is the spherical environment that carries the texture. Reordering changes what
// callers' numbers mean and breaks the fixed index 1 used for the texture.
const char* const EnvironmentDefinitions[] = {"mdl::base::sun_and_sky", "mdl::base::environment_spherical"};
// Indexed by the dome mode number, so mode 3 is written as "box". The range checks use a literal 5
// and have to be changed together with this list.
const char* const DomeModeNames[] = {"infinite", "ground", "sphere", "box", "sphere_with_ground", "box_with_ground"};

/// The cached values, at their defaults.
struct EnvironmentValues
{
    std::int32_t functionIndex = 0;
    float intensity = 1.0f;
    std::uint32_t resolution = 512;
    bool blur = false;
    std::int32_t domeMode = 0;
    SceneEnvironmentController::Float3 domePosition{0.0f, 0.0f, 0.0f};
    float domeRadius = 100.0f;
    float domeWidth = 200.0f;
    float domeHeight = 200.0f;
    float domeDepth = 200.0f;
    SceneEnvironmentController::Float3 rotationAxis{0.0f, 1.0f, 0.0f};
    float rotationAngle = 0.0f;
    bool visualize = false;
    bool ground = false;
    SceneEnvironmentController::Float3 groundPosition{0.0f, 0.0f, 0.0f};
    SceneEnvironmentController::Float4 groundReflectivity{-1.0f, -1.0f, -1.0f, 1.0f};
    float groundGlossiness = 100000.0f;
    float groundShadowIntensity = 1.0f;
    float groundTextureScale = 0.0f;
    bool groundVisibleFromBelow = true;
    bool groundLegacyReflection = true;
};

} // namespace

class SceneEnvironmentController::Data
{
public:
    Data(Context* context_, const std::string& sceneName_)
        : owner(context_), context(dynamic_cast<IRayContext*>(context_)), sceneName(sceneName_)
    {
    }
    // Drops the image first and the function instances after it, while the remaining members, the
    // life mark included, still exist.
    ~Data()
    {
        image.reset();
        for (auto& function : functions)
            function.reset();
    }

    /// Runs `writer` on the attributes of the scene's options element in a
    /// counted transaction, aborted when the element is missing or `writer`
    /// fails.
    bool editOptions(const std::function<bool(rsdk::IScene_element*)>& writer) const
    {
        if (!owner)
            return false;
        // The guard watches `life`, so it is invalid once a slot of its opening has destroyed this
        // object. From there on only a plain return is allowed, because even `sceneName` would be
        // gone.
        TransactionGuard guard(*owner, Core::LifeGuard(life));
        if (!guard.isValid())
            return false; // a slot of the opening may have ended the controller or the context
        // The name is copied into a string of its own so that the read handle on the scene can be
        // released at the end of the block, before the options element is opened for editing. It
        // stays empty when the scene is missing or names no options, and the call then aborts.
        std::string optionsName;
        {
            const auto scene =
                rsdk::Handle<const rsdk::IInterface>(guard->access(sceneName.c_str())).as<const rsdk::IScene>();
            if (scene && scene->get_options())
                optionsName = scene->get_options();
        }
        const auto options = optionsName.empty()
                                 ? rsdk::Handle<rsdk::IOptions>()
                                 : rsdk::Handle<rsdk::IInterface>(guard->edit(optionsName.c_str())).as<rsdk::IOptions>();
        // One transaction covers one writer, so a false answer from the writer undoes only that
        // single change.
        if (!options || !writer(options.get())) {
            guard.abort();
            return false;
        }
        return true;
    }

    /// Writes the attribute, then caches the value.
    template<class V>
    bool put(V& cached, const V& value, const char* attribute, const char* typeName)
    {
        const bool written = editOptions([&](rsdk::IScene_element* set) {
            // A four-float value is handed over as an AttributeColor, so that it is written as a
            // colour and not as a plain vector. The three-float values go through as they are.
            if constexpr (std::is_same_v<V, Float4>)
                return SceneAttributes::write(set, attribute, AttributeColor{value[0], value[1], value[2], value[3]},
                                              typeName);
            else
                return SceneAttributes::write(set, attribute, value, typeName);
        });
        // The cache changes only after a successful write. A failed one leaves the old value in
        // place, so repeating the same setter call tries again instead of being taken for done.
        if (written)
            cached = value;
        return written;
    }
    /// `put` unless the value is the cached one.
    template<class V>
    bool set(V& cached, const V& value, const char* attribute, const char* typeName)
    {
        // The comparison is exact, without a tolerance: 1.0f against 1.0001f is a change and is
        // written. A NaN never equals the cached value, so it goes to `put` each time.
        return cached == value || put(cached, value, attribute, typeName);
    }

    // Does not go through `put`, because the cache holds the number while the attribute holds the
    // name. The range check comes before the array lookup and protects it for callers other than
    // the setter as well.
    bool putDomeMode(std::int32_t mode)
    {
        if (mode < 0 || mode > 5)
            return false;
        const bool written = editOptions([&](rsdk::IScene_element* set) {
            return SceneAttributes::write(set, "environment_dome_mode", std::string(DomeModeNames[mode]), "String");
        });
        if (written)
            values.domeMode = mode;
        return written;
    }

    /// The function instance of the slot, made on first use; empty when its
    /// definition is not loaded.
    std::shared_ptr<MaterialInstanceProxy> function(std::int32_t index)
    {
        if (index < 0 || index > 1 || !owner)
            return nullptr;
        // A reference into the array, so that the assignment at the end fills the slot itself. A
        // slot is filled only with a proxy that has an instance, which lets a failed attempt be
        // repeated by a later call, for example once the definition is loaded.
        std::shared_ptr<MaterialInstanceProxy>& slot = functions[std::size_t(index)];
        if (slot)
            return slot;
        const std::string databaseName = toMDLDatabaseName(EnvironmentDefinitions[index]);
        const auto definitions = owner->getFunctionDefinitionMgr().lock();
        // Both managers are held weakly by the caller's side and locked for the length of this
        // call; a missing manager, an empty database name or an unknown definition all end in a
        // null result.
        const auto definition = definitions && !databaseName.empty()
                                    ? definitions->getFunctionDefinitions(databaseName)
                                    : nullptr;
        const auto instances = owner->getMaterialInstanceMgr().lock();
        if (!definition || !instances)
            return nullptr;
        // The key is built from the definition's name without its signature, so it is the same on
        // each call and finds an instance already registered under it. The key holds no scene
        // name, so controllers that share a manager use the same key for the same function.
        const std::string key =
            "environment_material_" + toMDLDatabaseName(getNameWithoutSignature(definition->getName()));
        auto proxy = instances->getMaterialInstanceProxy(key);
        if (!proxy || !proxy->getMaterialInstance())
            proxy = instances->createMaterialInstance(key, definition);
        if (proxy && proxy->getMaterialInstance())
            slot = proxy;
        return slot;
    }

    bool putFunction(std::int32_t index)
    {
        // Stays empty for an index other than 0 or 1: no instance is made then, and the reference
        // is set with this empty name.
        std::string reference;
        if (index == 0 || index == 1) {
            // Making the function instance opens counted transactions,
            // whose slots may end the controller.
            const Core::LifeGuard alive(life);
            const auto proxy = function(index);
            // The life check must come before the name is read and editOptions is called, since
            // both the members and this object may have gone while the instance was made.
            if (!proxy || !alive)
                return false;
            reference = proxy->getMaterialInstance()->getName();
        }
        ReferenceResult result;
        // Tells a failed reference from a writer that never ran. Without it, the initial code 1 of
        // `result` would be logged with an empty text when the options element is missing. It also
        // keeps `owner` from being used after a failed opening, because the writer only runs with
        // a live controller.
        bool attempted = false;
        const bool written = editOptions([&](rsdk::IScene_element* set) {
            attempted = true;
            result = SceneAttributes::setReference(set, "environment_function", reference);
            return result.code == 0;
        });
        if (attempted && result.code != 0 && owner->getLogMgr())
            owner->getLogMgr()->log(result.text.c_str(), nullptr, 1);
        if (written)
            values.functionIndex = index;
        return written;
    }

    /// The texture bound to the spherical environment's "texture".
    std::shared_ptr<Texture> texture() const
    {
        // Reads the slot directly instead of calling `function`, so asking for the texture never
        // creates an instance. The result is null until the spherical function has been made, even
        // while it is not the active one.
        const auto& proxy = functions[1];
        const auto instance = proxy ? proxy->getMaterialInstance() : nullptr;
        return instance ? instance->getTexture("texture") : nullptr;
    }

    bool resetToDefaults()
    {
        const EnvironmentValues defaults;
        EnvironmentValues& v = values;
        // The cache is set before the writes, so these go through `put` and the other
        // unconditional writers: `set` would find each value equal and write nothing. Each write
        // has its own transaction, so a failure in one does not undo the ones before it, and the
        // answer is that of the last write, the legacy reflection.
        v = defaults;
        // Every write opens a counted transaction, whose slots may end the
        // controller: the writes stop then.
        return SceneElementBase::writeInTurn(life, {
            [&] { return putFunction(defaults.functionIndex); },
            [&] { return put(v.intensity, defaults.intensity, "environment_function_intensity", "Float32"); },
            [&] { return put(v.resolution, defaults.resolution, "environment_lighting_resolution", "Sint32"); },
            [&] { return put(v.blur, defaults.blur, "environment_lighting_blur", "Boolean"); },
            [&] { return putDomeMode(defaults.domeMode); },
            [&] { return put(v.domePosition, defaults.domePosition, "environment_dome_position", "Float32<3>"); },
            [&] { return put(v.domeRadius, defaults.domeRadius, "environment_dome_radius", "Float32"); },
            [&] { return put(v.domeWidth, defaults.domeWidth, "environment_dome_width", "Float32"); },
            [&] { return put(v.domeHeight, defaults.domeHeight, "environment_dome_height", "Float32"); },
            [&] { return put(v.domeDepth, defaults.domeDepth, "environment_dome_depth", "Float32"); },
            [&] {
                return put(v.rotationAxis, defaults.rotationAxis, "environment_dome_rotation_axis", "Float32<3>");
            },
            [&] { return put(v.rotationAngle, defaults.rotationAngle, "environment_dome_rotation_angle", "Float32"); },
            [&] { return put(v.visualize, defaults.visualize, "environment_dome_visualize", "Boolean"); },
            [&] { return put(v.ground, defaults.ground, "environment_dome_ground", "Boolean"); },
            [&] {
                return put(v.groundPosition, defaults.groundPosition, "environment_dome_ground_position",
                           "Float32<3>");
            },
            [&] {
                return put(v.groundReflectivity, defaults.groundReflectivity, "environment_dome_ground_reflectivity",
                           "Color");
            },
            [&] {
                return put(v.groundGlossiness, defaults.groundGlossiness, "environment_dome_ground_glossiness",
                           "Float32");
            },
            [&] {
                return put(v.groundShadowIntensity, defaults.groundShadowIntensity,
                           "environment_dome_ground_shadow_intensity", "Float32");
            },
            [&] {
                return put(v.groundTextureScale, defaults.groundTextureScale, "environment_dome_ground_texturescale",
                           "Float32");
            },
            [&] {
                return put(v.groundVisibleFromBelow, defaults.groundVisibleFromBelow,
                           "environment_dome_ground_visible_from_below", "Boolean");
            },
            [&] {
                return put(v.groundLegacyReflection, defaults.groundLegacyReflection,
                           "environment_dome_ground_legacy_reflection", "Boolean");
            },
        });
    }

    QPointer<Context> owner;
    QPointer<IRayContext> context;
    std::string sceneName;
    // One slot per entry of EnvironmentDefinitions, empty until first needed. Switching the
    // function keeps the other instance, so going back to the spherical environment finds its
    // texture still bound.
    std::array<std::shared_ptr<MaterialInstanceProxy>, 2> functions;
    // The image last bound by setEnvironmentTexture, kept here so that the controller holds a
    // share of it.
    std::shared_ptr<Image> image;
    EnvironmentValues values;
    /// A slot of a counted transaction's announcement may end the
    /// controller.
    Core::LifeMark life;
};

SceneEnvironmentController::SceneEnvironmentController(Context* context, const std::string& sceneName)
    : m_data(new Data(context, sceneName))
{
}

SceneEnvironmentController::~SceneEnvironmentController()
{
    // Destroying the data ends its life mark, which is how a setter still running further up the
    // call stack learns that it must stop.
    delete m_data;
}

bool SceneEnvironmentController::setEnvironmentFunction(std::int32_t index)
{
    // An unchanged index is answered before any instance is looked up. The number itself is not
    // limited here; putFunction makes instances for 0 and 1 only.
    return index == m_data->values.functionIndex || m_data->putFunction(index);
}

bool SceneEnvironmentController::setEnvironmentFunctionIntensity(float intensity)
{
    return m_data->set(m_data->values.intensity, intensity, "environment_function_intensity", "Float32");
}

bool SceneEnvironmentController::setEnvironmentLightingResolution(std::uint32_t resolution)
{
    return m_data->set(m_data->values.resolution, resolution, "environment_lighting_resolution", "Sint32");
}

bool SceneEnvironmentController::setEnvironmentLightingBlur(bool blur)
{
    return m_data->set(m_data->values.blur, blur, "environment_lighting_blur", "Boolean");
}

bool SceneEnvironmentController::setEnvironmentDomeMode(std::int32_t mode)
{
    // Checked before the comparison, so a mode outside 0 to 5 is refused without consulting the
    // cache or opening a transaction.
    if (mode < 0 || mode > 5)
        return false;
    return mode == m_data->values.domeMode || m_data->putDomeMode(mode);
}

bool SceneEnvironmentController::setEnvironmentDomePosition(float x, float y, float z)
{
    return m_data->set(m_data->values.domePosition, Float3{x, y, z}, "environment_dome_position", "Float32<3>");
}

bool SceneEnvironmentController::setEnvironmentDomeRadius(float radius)
{
    return m_data->set(m_data->values.domeRadius, radius, "environment_dome_radius", "Float32");
}

bool SceneEnvironmentController::setEnvironmentDomeWidth(float width)
{
    return m_data->set(m_data->values.domeWidth, width, "environment_dome_width", "Float32");
}

bool SceneEnvironmentController::setEnvironmentDomeHeight(float height)
{
    return m_data->set(m_data->values.domeHeight, height, "environment_dome_height", "Float32");
}

bool SceneEnvironmentController::setEnvironmentDomeDepth(float depth)
{
    return m_data->set(m_data->values.domeDepth, depth, "environment_dome_depth", "Float32");
}

bool SceneEnvironmentController::setEnvironmentDomeRotationAxis(float x, float y, float z)
{
    // The axis is passed on as given, without normalising it: (0, 2, 0) differs from the default
    // (0, 1, 0) and is written as such.
    return m_data->set(m_data->values.rotationAxis, Float3{x, y, z}, "environment_dome_rotation_axis", "Float32<3>");
}

bool SceneEnvironmentController::setEnvironmentDomeRotationAngle(float angle)
{
    return m_data->set(m_data->values.rotationAngle, angle, "environment_dome_rotation_angle", "Float32");
}

bool SceneEnvironmentController::setEnvironmentDomeVisualize(bool visualize)
{
    return m_data->set(m_data->values.visualize, visualize, "environment_dome_visualize", "Boolean");
}

bool SceneEnvironmentController::setEnvironmentDomeGround(bool ground)
{
    return m_data->set(m_data->values.ground, ground, "environment_dome_ground", "Boolean");
}

bool SceneEnvironmentController::setEnvironmentDomeGroundPosition(float x, float y, float z)
{
    return m_data->set(m_data->values.groundPosition, Float3{x, y, z}, "environment_dome_ground_position",
                       "Float32<3>");
}

bool SceneEnvironmentController::setEnvironmentDomeGroundReflectivity(float red, float green, float blue, float alpha)
{
    // The four components are compared as one value, so a change of alpha alone rewrites the whole
    // colour.
    return m_data->set(m_data->values.groundReflectivity, Float4{red, green, blue, alpha},
                       "environment_dome_ground_reflectivity", "Color");
}

bool SceneEnvironmentController::setEnvironmentDomeGroundGlossiness(float glossiness)
{
    return m_data->set(m_data->values.groundGlossiness, glossiness, "environment_dome_ground_glossiness", "Float32");
}

bool SceneEnvironmentController::setEnvironmentDomeGroundShadowIntensity(float intensity)
{
    return m_data->set(m_data->values.groundShadowIntensity, intensity, "environment_dome_ground_shadow_intensity",
                       "Float32");
}

bool SceneEnvironmentController::setEnvironmentDomeGroundTextureScale(float scale)
{
    return m_data->set(m_data->values.groundTextureScale, scale, "environment_dome_ground_texturescale", "Float32");
}

bool SceneEnvironmentController::setEnvironmentDomeGroundVisibleFromBelow(bool visible)
{
    return m_data->set(m_data->values.groundVisibleFromBelow, visible, "environment_dome_ground_visible_from_below",
                       "Boolean");
}

bool SceneEnvironmentController::setEnvironmentDomeGroundLegacyReflection(bool legacy)
{
    return m_data->set(m_data->values.groundLegacyReflection, legacy, "environment_dome_ground_legacy_reflection",
                       "Boolean");
}

// Binds the image to the spherical function's instance, making that instance if needed. The active
// environment function is not changed, so the texture can be prepared while sun and sky is in use;
// selecting index 1 is a separate call.
bool SceneEnvironmentController::setEnvironmentTexture(const std::shared_ptr<Image>& image)
{
    if (!image || !m_data->owner)
        return false;
    // Making the function instance and binding the texture open counted
    // transactions and announce, whose slots may end the controller.
    const Core::LifeGuard alive(m_data->life);
    const auto proxy = m_data->function(1);
    // The order of the conditions matters: `alive` is tested before the instance is fetched, and a
    // null instance leads to a return before m_data is used again.
    const auto instance = proxy && alive ? proxy->getMaterialInstance() : nullptr;
    if (!instance)
        return false;
    bool bound = false;
    if (const auto texture = m_data->texture())
        bound = texture->getImage() == image || texture->setImage(image);
    else
        bound = instance->setTexture("texture", Texture::create(*m_data->owner, image), nullptr);
    // Binding may have destroyed the controller, so m_data must not be read before this test.
    // False is returned then even if the binding itself went through.
    if (!alive)
        return false;
    if (bound)
        m_data->image = image;
    return bound;
}

std::shared_ptr<Texture> SceneEnvironmentController::getEnvironmentTexture() const
{
    return m_data->texture();
}

bool SceneEnvironmentController::resetToDefaults()
{
    return m_data->resetToDefaults();
}

} // namespace Ptv::IRay
