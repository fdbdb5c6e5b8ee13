/*
 * Stores the environment's parameters, announces their changes, copies them between components and
 * hashes them. Each generated setter goes through one compare, store and announce helper. Bulk
 * changes (reset and copyFrom) go through takeParameters, which calls those setters under
 * runWhileAlive, so a listener may destroy the component midway. Visibility stays in the base
 * class and is handled separately from the other parameters.
 */
#include "scene/entities/EnvironmentDisplayComponent.h"

#include <QHash>

#include "scene/entities/ComponentHash.h"

namespace Ptv::SceneGraph {

namespace {

// Registered during static initialisation, so the enumeration can travel by name through queued
// signal connections.
const int environmentParameterIdType = qRegisterMetaType<EnvironmentDisplayComponent::ParameterId>(
    "Ptv::SceneGraph::EnvironmentDisplayComponent::ParameterId");

std::uint64_t environmentTextHash(const QString& text)
{
    // The fixed seed makes equal texts give equal hashes in every component of a run.
    return qHash(QStringView(text), size_t(0x7056449876c74c0aULL));
}

std::uint64_t environmentVectorHash(const EnvironmentDisplayComponent::Vector& vector)
{
    // The vector is folded from its own zero seed, so it enters the component hash as a single
    // value; swapping two differing coordinates feeds the folds in another order.
    std::uint64_t h = hashCombine(0, hashFloat(vector[0]));
    h = hashCombine(h, hashFloat(vector[1]));
    return hashCombine(h, hashFloat(vector[2]));
}

/// Stores a differing value and announces it.
template <class Value, class Emit>
void setEnvironmentValue(Value& field, const Value& value, Emit&& emitChange)
{
    // For floats, -0.0 equals 0.0 and is not stored, which agrees with hashFloat giving both the
    // same hash. Vectors compare element by element, so one NaN coordinate makes the whole vector
    // differ.
    if (field == value)
        return;
    // Stored before the announcement, so a listener reading the getter sees the new value. Nothing
    // may touch the field after emitChange, as a listener may have destroyed the component.
    field = value;
    emitChange();
}

} // namespace

EnvironmentDisplayComponent::EnvironmentDisplayComponent()
{
    Q_UNUSED(environmentParameterIdType);
}

EnvironmentDisplayComponent::~EnvironmentDisplayComponent() = default;

const char* EnvironmentDisplayComponent::getParameterName(ParameterId id)
{
    switch (id) {
    case Intensity:
        return "intensity";
    case PanoramaTextureName:
        return "panorama_texture_name";
    case EnvironmentTextureName:
        return "environment_texture_name";
    case EnvironmentColorspace:
        return "environment_colorspace";
    case DomeMode:
        return "dome_mode";
    case DomePosition:
        return "dome_position";
    case DomeRadius:
        return "dome_radius";
    case DomeWidth:
        return "dome_width";
    case DomeHeight:
        return "dome_height";
    case DomeDepth:
        return "dome_depth";
    case DomeRotationAxis:
        return "dome_rotation_axis";
    case DomeRotationAngle:
        return "dome_rotation_angle";
    case DomeVisualize:
        return "dome_visualize";
    }
    return "";
}

// The signal named here is this class's own parameterChanged, which hides the base class's signal
// of the same name; visibility changes still go out through the base one.
#define PTV_ENVIRONMENT_SETTER(Name, Type, field, id)                                                                  \
    void EnvironmentDisplayComponent::set##Name(Type value)                                                            \
    {                                                                                                                  \
        setEnvironmentValue(field, value, [this] { Q_EMIT parameterChanged(id); });                                    \
    }

// Field and id must belong together on each line: a wrong id would still compile but announce
// another parameter.
PTV_ENVIRONMENT_SETTER(Intensity, float, m_intensity, Intensity)
PTV_ENVIRONMENT_SETTER(PanoramaTextureName, const QString&, m_panoramaTextureName, PanoramaTextureName)
PTV_ENVIRONMENT_SETTER(EnvironmentTextureName, const QString&, m_environmentTextureName, EnvironmentTextureName)
PTV_ENVIRONMENT_SETTER(EnvironmentColorspace, const QString&, m_environmentColorspace, EnvironmentColorspace)
PTV_ENVIRONMENT_SETTER(DomeMode, std::int32_t, m_domeMode, DomeMode)
PTV_ENVIRONMENT_SETTER(DomePosition, const Vector&, m_domePosition, DomePosition)
PTV_ENVIRONMENT_SETTER(DomeRadius, float, m_domeRadius, DomeRadius)
PTV_ENVIRONMENT_SETTER(DomeWidth, float, m_domeWidth, DomeWidth)
PTV_ENVIRONMENT_SETTER(DomeHeight, float, m_domeHeight, DomeHeight)
PTV_ENVIRONMENT_SETTER(DomeDepth, float, m_domeDepth, DomeDepth)
PTV_ENVIRONMENT_SETTER(DomeRotationAxis, const Vector&, m_domeRotationAxis, DomeRotationAxis)
PTV_ENVIRONMENT_SETTER(DomeRotationAngle, float, m_domeRotationAngle, DomeRotationAngle)
PTV_ENVIRONMENT_SETTER(DomeVisualize, bool, m_domeVisualize, DomeVisualize)

#undef PTV_ENVIRONMENT_SETTER

void EnvironmentDisplayComponent::takeParameters(const EnvironmentDisplayComponent& other, bool withColorspace)
{
    // `other` is a component of this function's caller that nothing else
    // reaches: no listener ends it.
    runWhileAlive({[&] { setIntensity(other.m_intensity); },
                   [&] { setPanoramaTextureName(other.m_panoramaTextureName); },
                   [&] { setEnvironmentTextureName(other.m_environmentTextureName); },
                   [&] {
                       // Without the flag the step does nothing, so the current colour space is
                       // kept and not announced.
                       if (withColorspace)
                           setEnvironmentColorspace(other.m_environmentColorspace);
                   },
                   [&] { setDomeMode(other.m_domeMode); }, [&] { setDomePosition(other.m_domePosition); },
                   [&] { setDomeRadius(other.m_domeRadius); }, [&] { setDomeWidth(other.m_domeWidth); },
                   [&] { setDomeHeight(other.m_domeHeight); }, [&] { setDomeDepth(other.m_domeDepth); },
                   [&] { setDomeRotationAxis(other.m_domeRotationAxis); },
                   [&] { setDomeRotationAngle(other.m_domeRotationAngle); },
                   [&] { setDomeVisualize(other.m_domeVisualize); }});
}

// Only parameters that differ from their defaults are announced: with a dome radius of 5000 and an
// intensity of 2, the intensity signal is emitted and the radius one is not.
void EnvironmentDisplayComponent::reset()
{
    // A freshly built component supplies the defaults, so the member initialisers in the header
    // remain their single source.
    const EnvironmentDisplayComponent defaults;
    takeParameters(defaults, false);
}

void EnvironmentDisplayComponent::copyFrom(const EntityComponent* other)
{
    const auto* environment = dynamic_cast<const EnvironmentDisplayComponent*>(other);
    // Another kind of display component still passes on its visibility through the base; null or a
    // component that is no display component changes nothing.
    if (!environment) {
        DisplayComponent::copyFrom(other);
        return;
    }
    // The values of this moment, in a component of its own that nothing
    // listens to: a listener of a step may end the other component.
    EnvironmentDisplayComponent values;
    // Visibility is copied on its own because takeParameters does not cover it.
    values.setVisible(environment->isVisible());
    values.takeParameters(*environment, true);
    // The outer guard covers the gap between the two steps: if a visibility listener destroys this
    // component, takeParameters is never entered. An exception from either step is rethrown after
    // both have had their turn.
    runWhileAlive({[&] { setVisible(values.isVisible()); }, [&] { takeParameters(values, true); }});
}

std::uint64_t EnvironmentDisplayComponent::hash() const
{
    // The qualified call picks the base version; an unqualified one would recurse without end. Any
    // new parameter must be added to this chain as well as to takeParameters, or two components
    // differing in it would hash alike.
    std::uint64_t h = hashCombine(0, DisplayComponent::hash());
    h = hashCombine(h, hashFloat(m_intensity));
    h = hashCombine(h, environmentTextHash(m_panoramaTextureName));
    h = hashCombine(h, environmentTextHash(m_environmentTextureName));
    h = hashCombine(h, environmentTextHash(m_environmentColorspace));
    h = hashCombine(h, hashInt32(m_domeMode));
    h = hashCombine(h, environmentVectorHash(m_domePosition));
    h = hashCombine(h, hashFloat(m_domeRadius));
    h = hashCombine(h, hashFloat(m_domeWidth));
    h = hashCombine(h, hashFloat(m_domeHeight));
    h = hashCombine(h, hashFloat(m_domeDepth));
    h = hashCombine(h, environmentVectorHash(m_domeRotationAxis));
    h = hashCombine(h, hashFloat(m_domeRotationAngle));
    return hashCombine(h, hashBool(m_domeVisualize));
}

// The base declares this pure virtual, so the empty body is needed for the class to be
// instantiated.
void EnvironmentDisplayComponent::accept(SceneVisitor&)
{
}

} // namespace Ptv::SceneGraph
