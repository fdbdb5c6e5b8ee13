/*
 * Reads and writes render settings as named attributes of one "Options" element in the renderer's
 * database, keeping no copy of the values here. Scalar settings pass through getOption and
 * setOption, which the macro-made accessors call with an attribute name and a renderer type name.
 * Section planes take their own route, as a dynamic array of structures that is unpacked on
 * reading and rebuilt on writing. The constructor has to settle the element first, since whether
 * this object made it decides if the defaults are written.
 */
#include "iray/scene/SceneOptions.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/scene/SceneElement.h"
#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/TypedData.h"

#include <cstring>

namespace Ptv::IRay {

// Keeps the element wrapper and the SDK types out of the header, so code that includes
// SceneOptions.h does not depend on them.
class SceneOptions::Data
{
public:
    Data(Context* context, const std::string& name)
        : element(context, name, "Options"), metadata(std::make_shared<MetadataDict>())
    {
    }

    SceneElement<rsdk::IOptions> element;
    // Set in the constructor and reset in the destructor, so getMetadataDict() gives a non-null
    // pointer in between. A caller that copies the pointer keeps the dictionary alive beyond the
    // options.
    std::shared_ptr<MetadataDict> metadata;
};

namespace {

const char* const sectionPlanesName = "section_planes";

} // namespace

SceneOptions::SceneOptions(Context* context, const std::string& name) : m_data(new Data(context, name))
{
    // Has to come before isStored(), whose answer then tells a newly made element from one that
    // was already in the database.
    m_data->element.ensureElement();
    if (!m_data->element.isStored())
        return; // an existing element keeps the settings it was given
    // Each default goes through setOption as a separate read and, where needed, a separate write.
    // The results are not looked at, so one failed write does not keep the later defaults from
    // being tried.
    setProgressiveRenderingMinSamples(1);
    setProgressiveRenderingMaxSamples(500);
    setProgressiveRenderingMaxTime(60);
    setProgressiveRenderingQualityEnabled(true);
    setProgressiveRenderingQuality(0.98f);
    setProgressiveRenderingConvergedPixelRatio(0.95f);
    setCausticSampler(false);
    setFireflyFilter(true);
    setMetersPerSceneUnit(1.0f);
    setPostDenoiserAvailable(false);
    setPostDenoiserEnabled(false);
    setPostDenoiserStartIteration(0);
}

SceneOptions::~SceneOptions()
{
    m_data->metadata.reset();
    delete m_data;
}

const std::string& SceneOptions::getName() const
{
    return m_data->element.getName();
}

bool SceneOptions::ownsElement() const
{
    return m_data->element.isStored();
}

const std::shared_ptr<MetadataDict>& SceneOptions::getMetadataDict() const
{
    return m_data->metadata;
}

template<class V>
bool SceneOptions::getOption(const char* name, V& value) const
{
    return m_data->element.readAttribute(name, value);
}

// The read comes first so that an unchanged value costs no write: with 500 stored, setting 500
// returns true at once, while 501 goes on to writeAttribute. A failed read, as for an attribute
// not there yet, also leads to the write. Floats are compared exactly, so the smallest difference
// counts as a change.
template<class V>
bool SceneOptions::setOption(const char* name, const V& value, const char* typeName)
{
    V current{};
    if (getOption(name, current) && current == value)
        return true;
    return m_data->element.writeAttribute(name, value, typeName);
}

// The template bodies live in this source file, so other source files can link only against the
// types instantiated here. An option of a further value type needs its own pair of lines.
template bool SceneOptions::getOption<bool>(const char*, bool&) const;
template bool SceneOptions::getOption<std::int32_t>(const char*, std::int32_t&) const;
template bool SceneOptions::getOption<float>(const char*, float&) const;
template bool SceneOptions::getOption<std::string>(const char*, std::string&) const;
template bool SceneOptions::setOption<bool>(const char*, const bool&, const char*);
template bool SceneOptions::setOption<std::int32_t>(const char*, const std::int32_t&, const char*);
template bool SceneOptions::setOption<float>(const char*, const float&, const char*);
template bool SceneOptions::setOption<std::string>(const char*, const std::string&, const char*);

// Generates one getter and setter pair. Type picks the template argument and TypeName is the
// renderer's name for the same type, so the two must agree: std::int32_t goes with "Sint32", bool
// with "Boolean", float with "Float32". Nothing here checks that pairing at compile time.
#define KESTRUNE_SCENE_OPTION(Getter, Setter, Type, Name, TypeName)                                                  \
    bool SceneOptions::Getter(Type& value) const { return getOption(Name, value); }                                  \
    bool SceneOptions::Setter(Type value) { return setOption(Name, value, TypeName); }

// As an example, getProgressiveRenderingMinSamples(v) expands to
// getOption("progressive_rendering_min_samples", v). The string is the key in the database, so
// changing it makes the accessor miss values stored under the old one.
KESTRUNE_SCENE_OPTION(getProgressiveRenderingMinSamples, setProgressiveRenderingMinSamples, std::int32_t,
                      "progressive_rendering_min_samples", "Sint32")
KESTRUNE_SCENE_OPTION(getProgressiveRenderingMaxSamples, setProgressiveRenderingMaxSamples, std::int32_t,
                      "progressive_rendering_max_samples", "Sint32")
KESTRUNE_SCENE_OPTION(getProgressiveRenderingMaxTime, setProgressiveRenderingMaxTime, std::int32_t,
                      "progressive_rendering_max_time", "Sint32")
KESTRUNE_SCENE_OPTION(getProgressiveRenderingQualityEnabled, setProgressiveRenderingQualityEnabled, bool,
                      "progressive_rendering_quality_enabled", "Boolean")
KESTRUNE_SCENE_OPTION(getProgressiveRenderingQuality, setProgressiveRenderingQuality, float,
                      "progressive_rendering_quality", "Float32")
KESTRUNE_SCENE_OPTION(getProgressiveRenderingConvergedPixelRatio, setProgressiveRenderingConvergedPixelRatio, float,
                      "progressive_rendering_converged_pixel_ratio", "Float32")
KESTRUNE_SCENE_OPTION(getCausticSampler, setCausticSampler, bool, "iray_caustic_sampler", "Boolean")
KESTRUNE_SCENE_OPTION(getFireflyFilter, setFireflyFilter, bool, "iray_firefly_filter", "Boolean")
KESTRUNE_SCENE_OPTION(getMetersPerSceneUnit, setMetersPerSceneUnit, float, "mdl_meters_per_scene_unit", "Float32")
KESTRUNE_SCENE_OPTION(getPostDenoiserAvailable, setPostDenoiserAvailable, bool, "post_denoiser_available", "Boolean")
KESTRUNE_SCENE_OPTION(getPostDenoiserEnabled, setPostDenoiserEnabled, bool, "post_denoiser_enabled", "Boolean")
KESTRUNE_SCENE_OPTION(getPostDenoiserStartIteration, setPostDenoiserStartIteration, std::int32_t,
                      "post_denoiser_start_iteration", "Sint32")

#undef KESTRUNE_SCENE_OPTION

std::vector<SectionPlane> SceneOptions::getSectionPlanes() const
{
    std::vector<SectionPlane> planes;
    // The result of the read is not passed on: an element that cannot be read gives the same empty
    // list as one without planes.
    m_data->element.read([&](const rsdk::IScene_element* set) {
        const rsdk::Handle<const rsdk::IInterface> attribute(set->access_attribute(sectionPlanesName));
        // An attribute that is missing or not a dynamic array is treated as no planes, not as an
        // error.
        const auto array = attribute.as<const rsdk::IDynamic_array>();
        if (!array)
            return true;
        for (std::size_t i = 0; i < array->get_length(); ++i) {
            const auto structure =
                rsdk::Handle<const rsdk::IInterface>(array->get_element(i)).as<const rsdk::IStructure>();
            const char* typeName = structure ? structure->get_type_name() : nullptr;
            // Skipping an entry shifts the later ones down: if entry 1 of 3 has another type, the
            // result holds entries 0 and 2 at indices 0 and 1. Indices in the result therefore
            // need not match those in the database.
            if (!typeName || std::strcmp(typeName, "Section_plane") != 0)
                continue;
            const auto member = [&](const char* key) {
                return rsdk::Handle<const rsdk::IInterface>(structure->get_value(key));
            };
            // Starts from the struct's defaults, so a member that is absent or of another type
            // stays at zero or false while the rest of the plane is still used.
            SectionPlane plane;
            if (const auto origin = member("origin").as<const rsdk::IFloat32_3>())
                origin->get_value(plane.origin.data());
            if (const auto normal = member("normal").as<const rsdk::IFloat32_3>())
                normal->get_value(plane.normal.data());
            if (const auto clip = member("clip_light").as<const rsdk::IBoolean>())
                plane.clipLight = clip->get_value();
            if (const auto disabled = member("disabled").as<const rsdk::IBoolean>())
                plane.disabled = disabled->get_value();
            planes.push_back(plane);
        }
        return true;
    });
    return planes;
}

bool SceneOptions::setSectionPlanes(const std::vector<SectionPlane>& planes)
{
    // Opened for the element: a slot of the opening may end it (and the
    // options with it).
    TransactionGuard guard = m_data->element.openCounted();
    // Has to be tested before getName() below reaches into m_data, because the opening may have
    // ended this object.
    if (!guard.isValid())
        return false;
    const auto set = rsdk::Handle<rsdk::IInterface>(guard->edit(getName().c_str())).as<rsdk::IScene_element>();
    if (!set)
        return false;
    // No planes is stored as no attribute at all, not as an array of length 0; getSectionPlanes()
    // reads that back as an empty list.
    if (planes.empty())
        return SceneAttributes::remove(set.get(), sectionPlanesName);
    // An attribute of another type is replaced by the array.
    const char* typeName = set->get_attribute_type_name(sectionPlanesName);
    // The array type is compared with its "[]" suffix, unlike the "Section_plane" of a single
    // entry. An attribute that already has this type is kept and refilled.
    if (typeName && std::strcmp(typeName, "Section_plane[]") != 0)
        set->destroy_attribute(sectionPlanesName);
    const rsdk::Handle<rsdk::IInterface> attribute =
        SceneAttributes::editOrCreate(set.get(), sectionPlanesName, "Section_plane[]");
    const auto array = attribute.as<rsdk::IDynamic_array>();
    if (!array) {
        // An attribute of another type may already have been destroyed above, so the transaction
        // is aborted to drop that change too.
        guard.abort();
        return false;
    }
    // The array is rebuilt from scratch instead of being merged: with three planes stored and one
    // passed in, it goes to length 0 and then to 1. Without the clear, the new planes would be
    // added behind the old ones.
    array->clear();
    for (const SectionPlane& plane : planes) {
        const auto structure = rsdk::Handle<rsdk::IInterface>(guard->create("Section_plane")).as<rsdk::IStructure>();
        if (!structure)
            continue;
        // The member names must match those read in getSectionPlanes(), or a plane would not
        // survive being written and read back.
        const auto member = [&](const char* key) { return rsdk::Handle<rsdk::IInterface>(structure->get_value(key)); };
        if (const auto origin = member("origin").as<rsdk::IFloat32_3>())
            origin->set_value(plane.origin.data());
        if (const auto normal = member("normal").as<rsdk::IFloat32_3>())
            normal->set_value(plane.normal.data());
        if (const auto clip = member("clip_light").as<rsdk::IBoolean>())
            clip->set_value(plane.clipLight);
        if (const auto disabled = member("disabled").as<rsdk::IBoolean>())
            disabled->set_value(plane.disabled);
        // Appended last, once the members are filled, so the entry is complete whether the array
        // keeps the structure itself or a copy.
        array->push_back(structure.get());
    }
    return true;
}

} // namespace Ptv::IRay
