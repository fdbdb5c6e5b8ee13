/*
 * Checks the light component's defaults, change announcements, copying and hashing, and the
 * registration of the component parameter ids as Qt meta types. The copy tests watch the target
 * from inside its own signal, which shows the order of stores and announcements and what happens
 * when a listener throws. Expected ids are plain numbers: 0 for the colour, 1 for the intensity
 * and 2 for the light type.
 */
#include "scene/entities/CameraComponent.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/MeshDisplayComponent.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using Ptv::Module::ColorRGBA;
using Ptv::SceneGraph::LightingComponent;

namespace {

// Records ids in the order they are announced. The lambda holds this, so the record must stay
// where it was made; its QObject member already rules out copying.
struct LightingSignals
{
    explicit LightingSignals(LightingComponent& lighting)
    {
        QObject::connect(&lighting, &LightingComponent::parameterChanged,
                         &context, [this](LightingComponent::ParameterId id) { ids.push_back(id); });
    }
    /// Ends the connection with the record.
    QObject context;
    // Kept as int so that expected lists can be written as plain numbers.
    std::vector<int> ids;
};

} // namespace

TEST(LightingComponent, DefaultsSettersAndNames)
{
    LightingComponent light;
    EXPECT_EQ(light.getLightType(), 0);
    EXPECT_EQ(light.getColor(), ColorRGBA(0, 0, 0, 0));
    EXPECT_EQ(light.getIntensity(), 1.0f);
    EXPECT_STREQ(LightingComponent::getParameterName(LightingComponent::Intensity), "intensity");
    EXPECT_STREQ(LightingComponent::getParameterName(LightingComponent::LightType), "light_type");
    EXPECT_STREQ(LightingComponent::getParameterName(static_cast<LightingComponent::ParameterId>(3)), "");

    LightingSignals announced(light);
    // Both calls repeat the current values, so neither may announce.
    light.setIntensity(1.0f);
    light.setColor(ColorRGBA(0, 0, 0, 0));
    EXPECT_TRUE(announced.ids.empty());
    light.setIntensity(2.0f);
    // Alpha alone differs from the current colour, and that is enough for a change.
    light.setColor(ColorRGBA(0, 0, 0, 0.5f));
    light.setLightType(7);
    light.setIntensity(NAN);
    // NaN is unequal to itself, so the second call announces again. The whole list is then 1
    // (intensity), 0 (colour), 2 (type), 1 and 1 (the two NaNs).
    light.setIntensity(NAN);
    EXPECT_EQ(announced.ids, (std::vector<int>{1, 0, 2, 1, 1}));
    EXPECT_EQ(light.getLightType(), 7) << "any type is kept";
}

TEST(LightingComponent, CopiesInTypeColourIntensityOrder)
{
    LightingComponent source;
    source.setLightType(1);
    source.setColor(ColorRGBA(1, 0.5f, 0.25f, 0.1f));
    source.setIntensity(3.0f);
    LightingComponent target;
    std::vector<int> seen;
    QObject::connect(&target, &LightingComponent::parameterChanged, [&](LightingComponent::ParameterId id) {
        seen.push_back(id);
        // Each announcement comes after its own store only.
        if (id == LightingComponent::LightType) {
            // During the first announcement the type is already the source's 1, while the
            // intensity is still the default 1, not the source's 3. A listener must therefore not
            // expect a complete copy until copyFrom returns.
            EXPECT_EQ(target.getLightType(), 1);
            EXPECT_EQ(target.getIntensity(), 1.0f);
        }
    });
    target.copyFrom(&source);
    // The order is type, colour, intensity, which is not the order of the ids.
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(target.hash(), source.hash());

    Ptv::SceneGraph::CameraComponent camera;
    Ptv::SceneGraph::MeshDisplayComponent display;
    // Sources of another kind, and a null source, change nothing: the list keeps the three ids of
    // the first copy.
    target.copyFrom(&camera);
    target.copyFrom(&display);
    target.copyFrom(nullptr);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(LightingComponent, ACopyGoesOnPastAListenerThatThrows)
{
    LightingComponent source;
    source.setLightType(1);
    source.setColor(ColorRGBA(1, 0.5f, 0.25f, 0.1f));
    source.setIntensity(3.0f);
    LightingComponent target;
    std::vector<int> seen;
    QObject::connect(&target, &LightingComponent::parameterChanged, [&](LightingComponent::ParameterId id) {
        seen.push_back(id);
        // The text carries the number of the call, so the handler below can tell which of the
        // three exceptions came through.
        throw std::runtime_error("listener " + std::to_string(seen.size()));
    });
    // Every value is copied and announced; the first exception reaches
    // the caller.
    try {
        target.copyFrom(&source);
        // Reached only if copyFrom returns normally, which would mean the exception was swallowed.
        ADD_FAILURE() << "the listener's exception did not reach the caller";
    } catch (const std::runtime_error& failure) {
        // Type, colour and intensity throw "listener 1", "listener 2" and "listener 3"; the caller
        // receives the first, after the remaining values have been handled.
        EXPECT_STREQ(failure.what(), "listener 1");
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 1}));
    // Equal hashes show that the values after the first throw were stored too, not just announced.
    EXPECT_EQ(target.hash(), source.hash());
}

TEST(LightingComponent, Hashes)
{
    LightingComponent a;
    LightingComponent b;
    // Both intensities move away from the default of 1, so the two zeros really are set; being
    // equal, they must hash alike.
    a.setIntensity(0.0f);
    b.setIntensity(-0.0f);
    EXPECT_EQ(a.hash(), b.hash());
    b.setColor(ColorRGBA(0, 0, 0, 1));
    EXPECT_NE(a.hash(), b.hash());
    // Makes the colours equal again, so the next difference can come only from the type.
    b.setColor(a.getColor());
    b.setLightType(1);
    EXPECT_NE(a.hash(), b.hash());
}

// Every component's parameter id can travel through queued connections
// and data streams as a 32-bit integer.
TEST(ComponentParameterIds, AreQtMetaTypes)
{
    // The components register their types when their first object is made.
    Ptv::SceneGraph::CameraComponent camera;
    Ptv::SceneGraph::MeshDisplayComponent mesh;
    for (const char* name : {"Ptv::SceneGraph::LocationComponent::ParameterId",
                             "Ptv::SceneGraph::DisplayComponent::ParameterId",
                             "Ptv::SceneGraph::MeshDisplayComponent::ParameterId",
                             "Ptv::SceneGraph::EnvironmentDisplayComponent::ParameterId",
                             "Ptv::SceneGraph::LightingComponent::ParameterId",
                             "Ptv::SceneGraph::CameraComponent::ParameterId", "Ptv::SceneGraph::Entity::ParameterId"}) {
        // The lookup is by text, so each name must match the registered, fully qualified one.
        // Renaming an enum, class or namespace has to be repeated here, as the compiler cannot
        // notice it.
        const QMetaType type = QMetaType::fromName(name);
        // Stops the test at the first unknown name, since the checks below mean nothing for an
        // invalid type.
        ASSERT_TRUE(type.isValid()) << name;
        EXPECT_EQ(type.sizeOf(), 4) << name;
        EXPECT_TRUE(type.isEqualityComparable()) << name;
        EXPECT_TRUE(type.isOrdered()) << name;
        EXPECT_TRUE(type.hasRegisteredDataStreamOperators()) << name;
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << LightingComponent::LightType;
    }
    // QDataStream writes big-endian by default, so the id 2 comes out with its low byte last. The
    // length is passed because the text starts with a zero byte, where a plain C string would end.
    EXPECT_EQ(bytes, QByteArray("\x00\x00\x00\x02", 4));
}
