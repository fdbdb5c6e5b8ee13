/*
 * Checks scene entities, stage time ranges and length units against objects built in memory.
 * Entities take raw component pointers and delete them, so the tests allocate components with new
 * and keep plain pointers only to inspect them while the entity lives. Signals are gathered by
 * lambdas into local lists, which must be connected before the change under test. The time tests
 * turn a callback walk into a vector, and the unit tests run tables of cases through one loop
 * each.
 */
#include "core/MetadataDict.h"
#include "scene/SceneGraph/Entity.h"
#include "scene/SceneGraph/LengthUnit.h"
#include "scene/SceneGraph/TimeInfo.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"

#include "platform/usd/UsdStage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Ptv::SceneGraph;
using Ptv::Core::MetadataDict;

namespace {

/// Translates two texts of the entity's context.
class EntityNameTranslator : public QTranslator
{
public:
    // A QTranslator with no loaded file reports itself empty, and installTranslator() refuses an
    // empty one. Without this override the installation asserted in the DisplayNames test would
    // fail.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // QByteArray compares the characters; comparing the raw pointers would compare addresses.
        // The null string returned for another context lets Qt go on to other translators and
        // finally to the source text.
        if (QByteArray(context) != "Ptv::Gui3D::Widget")
            return {};
        if (QByteArray(source) == "Entity")
            return QStringLiteral("Objet");
        if (QByteArray(source) == "Cam")
            return QStringLiteral("Caméra");
        return {};
    }
};

// Runs the walk and returns the codes in the order visited. The callback answers whether to go on,
// and stopAfter bounds ranges too wide to walk to their end.
std::vector<double> timeCodesOf(const TimeInfo& info, int stopAfter = 1000)
{
    std::vector<double> codes;
    forAllTimeCodes(info, [&](double code) {
        codes.push_back(code);
        // The code is stored before the test, so with stopAfter 3 the third code is kept and 3 < 3
        // then ends the walk.
        return int(codes.size()) < stopAfter;
    });
    return codes;
}

} // namespace

TEST(Entity, OwnsItsComponentsAndDictionary)
{
    auto* location = new LocationComponent;
    auto* display = new MeshDisplayComponent;
    auto* lighting = new LightingComponent;
    auto* camera = new CameraComponent;
    auto* dictionary = new MetadataDict;
    // QPointer becomes null when its QObject is destroyed, so deletion can be observed without
    // touching freed memory.
    QPointer<QObject> watched[] = {location, display, lighting, camera, dictionary};
    {
        // The inner block ends the entity's life before the pointers are examined. The components
        // must be on the heap, since the entity deletes them.
        Entity entity("e", location, display, lighting, camera, dictionary);
        EXPECT_EQ(entity.getMetadataDict(), dictionary);
        EXPECT_EQ(location->getEntity(), &entity);
        EXPECT_EQ(display->getEntity(), &entity);
        EXPECT_EQ(lighting->getEntity(), &entity);
        EXPECT_EQ(camera->getEntity(), &entity);
        EXPECT_TRUE(entity.isEnabled());
        EXPECT_TRUE(entity.getLabel().isEmpty());
        EXPECT_TRUE(entity.getBounds().isEmpty());
        EXPECT_TRUE(entity.getTransform().isIdentity());
    }
    for (const QPointer<QObject>& object : watched)
        EXPECT_TRUE(object.isNull());

    // Given no dictionary, the entity supplies an empty one, so callers need not test
    // getMetadataDict() for null.
    Entity bare("bare", nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(bare.getMetadataDict(), nullptr);
    EXPECT_TRUE(bare.getMetadataDict()->metaDataKeys().isEmpty());
    EXPECT_EQ(LocationComponent().getEntity(), nullptr);
}

TEST(Entity, SignalsEnabledChangesAndRelaysMetadata)
{
    Entity entity("e", nullptr, nullptr, nullptr, nullptr);
    std::vector<int> parameters;
    QStringList keys;
    QObject::connect(&entity, &Entity::parameterChanged, [&](Entity::ParameterId id) { parameters.push_back(id); });
    QObject::connect(&entity, &Entity::metaDataChanged, [&](const QString& key) { keys.append(key); });

    // A new entity is already enabled, so this sets an equal value and must stay silent.
    entity.setEnabled(true);
    EXPECT_TRUE(parameters.empty());
    entity.setEnabled(false);
    EXPECT_EQ(parameters, std::vector<int>{Entity::IsEnabled});

    entity.getMetadataDict()->setMetaData("usd_prim_path", "/root/a");
    // The same value written again must not be relayed: two writes, one key recorded.
    entity.getMetadataDict()->setMetaData("usd_prim_path", "/root/a");
    EXPECT_EQ(keys, QStringList{"usd_prim_path"});

    EXPECT_STREQ(Entity::getParameterIdName(Entity::All), "all");
    EXPECT_STREQ(Entity::getParameterIdName(Entity::IsEnabled), "is_enabled");
    // An unnamed id gives an empty string and not null; EXPECT_STREQ tells the two apart.
    EXPECT_STREQ(Entity::getParameterIdName(static_cast<Entity::ParameterId>(2)), "");
    EXPECT_TRUE(QMetaType::fromName("Ptv::SceneGraph::Entity::ParameterId").isValid());
}

TEST(Entity, CopiesComponentsItHoldsThenTheFlag)
{
    // Kept as plain pointers to read the settings after each copy; the target owns both objects.
    auto* targetLighting = new LightingComponent;
    auto* targetCamera = new CameraComponent;
    Entity target("target", nullptr, nullptr, targetLighting, targetCamera);
    auto* sourceLighting = new LightingComponent;
    sourceLighting->setIntensity(3.0f);
    auto* sourceLocation = new LocationComponent;
    Eigen::Matrix4f moved = Eigen::Matrix4f::Identity();
    // Row 0, column 3 holds the x translation. The source's location is thus not the default, yet
    // the target, which has none, must not gain one.
    moved(0, 3) = 5.0f;
    sourceLocation->setLocalTransform(moved);
    Entity source("source", sourceLocation, nullptr, sourceLighting, nullptr);

    std::vector<int> entitySignals;
    QObject::connect(&target, &Entity::parameterChanged, [&](Entity::ParameterId id) { entitySignals.push_back(id); });
    target.copyFrom(source);
    EXPECT_EQ(targetLighting->getIntensity(), 3.0f);
    EXPECT_TRUE(entitySignals.empty()) << "equal flags announce nothing";
    EXPECT_EQ(target.getLocationComponent(), nullptr) << "no component is made";
    EXPECT_EQ(target.getName(), "target");

    // The source has no camera: the target's camera is handed null and keeps
    // its settings.
    targetCamera->setFocalDistance(50.0f);
    // Only now do the flags differ, so the second copy accounts for the single signal expected
    // below.
    source.setEnabled(false);
    target.copyFrom(source);
    EXPECT_EQ(targetCamera->getParameters().focalDistance, 50.0f);
    EXPECT_EQ(entitySignals, std::vector<int>{Entity::IsEnabled});
    EXPECT_FALSE(target.isEnabled());
}

TEST(Entity, HashesFlagNamesAndComponents)
{
    // Builds entities that differ only in name and light intensity, so equal arguments must give
    // equal hashes although the objects are distinct.
    const auto make = [](const QString& name, float intensity) {
        auto* lighting = new LightingComponent;
        lighting->setIntensity(intensity);
        return std::make_unique<Entity>(name, nullptr, nullptr, lighting, nullptr);
    };
    const auto a = make("a", 1.0f);
    const auto b = make("a", 1.0f);
    EXPECT_EQ(a->hash(), b->hash());
    b->setLabel("shown");
    EXPECT_NE(a->hash(), b->hash());
    // Each change is undone before the next one, so every inequality has a single cause. Here the
    // label goes back to empty before the intensity changes.
    b->setLabel(QString());
    b->getLightingComponent()->setIntensity(2.0f);
    EXPECT_NE(a->hash(), b->hash());
    b->getLightingComponent()->setIntensity(1.0f);
    b->setEnabled(false);
    EXPECT_NE(a->hash(), b->hash());
    EXPECT_NE(a->hash(), make("b", 1.0f)->hash());
}

TEST(Entity, DisplayNames)
{
    EntityNameTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // An unlabelled name can be translated, so "Cam" is shown as "Caméra", but a label is shown as
    // given even when a translation exists. An entity with no components, or with an empty name,
    // falls back to the translated generic name.
    const struct
    {
        Entity* entity;
        QString label;
        QString shown;
    } cases[] = {
        {new Entity("Cam", nullptr, nullptr, nullptr, new CameraComponent), {}, "Caméra"},
        {new Entity("Cam", nullptr, nullptr, nullptr, new CameraComponent), "Cam", "Cam"},
        {new Entity("Key", nullptr, nullptr, new LightingComponent, nullptr), {}, "Key"},
        {new Entity("Sky", nullptr, new EnvironmentDisplayComponent, nullptr, nullptr), {}, "Sky"},
        {new Entity("Mesh", nullptr, new MeshDisplayComponent, nullptr, nullptr), {}, "Mesh"},
        {new Entity("Node", new LocationComponent, nullptr, nullptr, nullptr), {}, "Node"},
        {new Entity("Alone", nullptr, nullptr, nullptr, nullptr), {}, "Objet"},
        {new Entity("", new LocationComponent, nullptr, nullptr, nullptr), {}, "Objet"},
    };
    for (const auto& c : cases) {
        // The table holds raw pointers; each entity is taken over here and deleted, with its
        // components, at the end of its turn.
        std::unique_ptr<Entity> entity(c.entity);
        entity->setLabel(c.label);
        EXPECT_EQ(entity->getDisplayName(), c.shown) << entity->getName().toStdString();
    }
    QCoreApplication::removeTranslator(&translator);
}

TEST(TimeInfo, StageRangesAndTimeCodeWalks)
{
    Ptv::Usd::UsdStageRefPtr stage = Ptv::Usd::UsdStage::CreateInMemory();
    // A stage with no time range set has no time info, the same answer as for a null stage, and
    // its start code is NaN.
    EXPECT_EQ(getUSDStageTimeInfo(stage), std::nullopt);
    EXPECT_EQ(getUSDStageTimeInfo(nullptr), std::nullopt);
    EXPECT_TRUE(std::isnan(getUSDStageStartTimeCode(stage)));
    stage->SetStartTimeCode(1);
    stage->SetEndTimeCode(24);
    // The four values are all different, so a getter that mixed up two of them would be noticed.
    stage->SetTimeCodesPerSecond(48);
    stage->SetFramesPerSecond(12);
    const std::optional<TimeInfo> info = getUSDStageTimeInfo(stage);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->startTimeCode, 1);
    EXPECT_EQ(info->endTimeCode, 24);
    EXPECT_EQ(info->timeCodesPerSecond, 48);
    EXPECT_EQ(info->framesPerSecond, 12);
    EXPECT_EQ(getUSDStageStartTimeCode(stage), 1);

    std::vector<double> expected;
    for (int code = 1; code <= 24; ++code)
        expected.push_back(code);
    EXPECT_EQ(timeCodesOf(*info), expected);
    EXPECT_EQ(timeCodesOf(*info, 3), (std::vector<double>{1, 2, 3}));
    // Both ends lose their fraction: 2.7 becomes 2 and 4.9 becomes 4, so the walk begins below the
    // given start.
    EXPECT_EQ(timeCodesOf({2.7, 4.9, 24, 24}), (std::vector<double>{2, 3, 4}));

    // Invalid ranges give the default time code once.
    for (const TimeInfo& invalid : {TimeInfo{-1, 10, 24, 24}, TimeInfo{5, 4, 24, 24}, TimeInfo{NAN, 4, 24, 24}}) {
        const std::vector<double> codes = timeCodesOf(invalid);
        ASSERT_EQ(codes.size(), 1u);
        // NaN is unequal even to itself, so it needs isnan() where EXPECT_EQ would fail.
        EXPECT_TRUE(std::isnan(codes.front()));
        EXPECT_FALSE(invalid.isValid());
    }
    EXPECT_TRUE(info->isValid());

    // Codes beyond the 32-bit range are clamped, never wrapped.
    EXPECT_EQ(timeCodesOf({0, 1e300, 24, 24}, 3), (std::vector<double>{0, 1, 2}));
    // Both ends lie above the largest 32-bit integer and clamp to 2147483647, which leaves a range
    // of one code.
    EXPECT_EQ(timeCodesOf({5e9, 6e9, 24, 24}), std::vector<double>{2147483647.0});
    // The start truncates to 2147483646 and infinity clamps to 2147483647. The walk must end on
    // that last code, since a 32-bit counter cannot step past it.
    EXPECT_EQ(timeCodesOf({2147483646.5, INFINITY, 24, 24}), (std::vector<double>{2147483646.0, 2147483647.0}));
}

TEST(LengthUnit, ConversionsLookupsAndNormalisation)
{
    // An undefined source counts as millimetres, so 5 becomes 0.5 cm, while an undefined target
    // leaves the number as it is. Values outside the enumeration, such as 12, also leave it
    // unchanged.
    const struct
    {
        double value;
        LengthUnit from;
        LengthUnit to;
        double expected;
    } conversions[] = {
        {1, LengthUnit::Mile, LengthUnit::Meter, 1609.344},
        {5, LengthUnit::Undefined, LengthUnit::Centimeter, 0.5},
        {5, LengthUnit::Meter, LengthUnit::Undefined, 5},
        {2, LengthUnit::Kilometer, LengthUnit::Millimeter, 2000000},
        {3, LengthUnit::Foot, LengthUnit::Inch, 36},
        {7, static_cast<LengthUnit>(12), static_cast<LengthUnit>(12), 7},
    };
    // The tolerance scales with the expected value: about 1.6e-6 for 1609.344, but 0.002 for
    // 2000000.
    for (const auto& c : conversions)
        EXPECT_NEAR(convertLengthUnit(c.value, c.from, c.to), c.expected, 1e-9 * std::abs(c.expected));

    // The match allows for rounding, as of a value stored in single precision: 0.0100000005 is
    // still a centimetre, but 1.00001 is no longer a metre. The mile is looked up as 1609.34, so
    // 1609.344 finds no unit.
    const struct
    {
        double metersPerUnit;
        LengthUnit unit;
    } lookups[] = {
        {1000, LengthUnit::Kilometer},  {1, LengthUnit::Meter},           {0.0100000005, LengthUnit::Centimeter},
        {0.001, LengthUnit::Millimeter}, {1609.34, LengthUnit::Mile},      {1609.344, LengthUnit::Undefined},
        {0.9144, LengthUnit::Yard},     {0.3048, LengthUnit::Foot},       {0.0254, LengthUnit::Inch},
        {0.5, LengthUnit::Undefined},   {1.00001, LengthUnit::Undefined},
    };
    for (const auto& c : lookups)
        EXPECT_EQ(getLengthUnitFromMetersPerUnit(c.metersPerUnit), c.unit) << c.metersPerUnit;

    // The length moves to the largest unit of its own system that keeps it at 1 or more. So 2500
    // mm becomes 2.5 m, not 0.0025 km, and 36 inches reach exactly 1 yard. A value below 1, such
    // as 0.5 km, is not moved to a smaller unit.
    const struct
    {
        double value;
        LengthUnit unit;
        double normalized;
        LengthUnit normalizedUnit;
    } normalisations[] = {
        {2500, LengthUnit::Millimeter, 2.5, LengthUnit::Meter},
        {5, LengthUnit::Millimeter, 5, LengthUnit::Millimeter},
        {36, LengthUnit::Inch, 1, LengthUnit::Yard},
        {0.5, LengthUnit::Kilometer, 0.5, LengthUnit::Kilometer},
        {3, LengthUnit::Undefined, 3, LengthUnit::Undefined},
    };
    for (const auto& c : normalisations) {
        // normalizeLength() rewrites both arguments in place, and the table is const, so it works
        // on copies.
        double value = c.value;
        LengthUnit unit = c.unit;
        normalizeLength(value, unit);
        EXPECT_DOUBLE_EQ(value, c.normalized);
        EXPECT_EQ(unit, c.normalizedUnit);
    }

    EXPECT_EQ(toMillimeters(2, LengthUnit::Inch), 50.8);
    // As in the conversions, an undefined unit is taken as millimetres and the number stays 2.
    EXPECT_EQ(toMillimeters(2, LengthUnit::Undefined), 2);
    EXPECT_STREQ(getLengthUnitSymbol(LengthUnit::Mile), "mi");
    EXPECT_STREQ(getLengthUnitSymbol(LengthUnit::Undefined), "");
    EXPECT_EQ(getLengthUnitSystem(LengthUnit::Millimeter), LengthUnitSystem::Metric);
    EXPECT_EQ(getLengthUnitSystem(LengthUnit::Yard), LengthUnitSystem::Imperial);
    // A value that names no unit belongs to no system, so the lookup must have an answer for it
    // too.
    EXPECT_EQ(getLengthUnitSystem(static_cast<LengthUnit>(9)), LengthUnitSystem::Undefined);
    EXPECT_TRUE(isNearlyEqual(1.0, 1.05, 0.1));
    EXPECT_FALSE(isNearlyEqual(1.0, 2.0, 1.0)) << "the tolerance is strict";
}
