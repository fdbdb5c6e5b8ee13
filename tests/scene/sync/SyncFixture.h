// Composed stages laid out as a root scene lays them out, and small entity
// and attribute helpers for the synchroniser tests.
#pragma once

#include "scene/SceneGraph/Entity.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/USDMaterialMgr.h"
#include "scene/sync/USDStageSettings.h"

#include "platform/usd/UsdGeomImageable.h"
#include "platform/usd/UsdPayloads.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <memory>

namespace SyncFixture {

using namespace Ptv::SceneGraph;

inline SdfPath sdf(const char* text)
{
    return SdfPath(text);
}

/// A stage whose only prim is the untyped over "/root", its default prim.
inline UsdStageRefPtr overRootStage()
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->SetDefaultPrim(stage->OverridePrim(sdf("/root")));
    return stage;
}

/// A composed stage the way a root scene builds one: its "/root" pays the
/// "layers" layer in, which lists the light, camera and assembly layers as
/// sublayers.
struct LayeredStages
{
    explicit LayeredStages(double metersPerUnit = 1.0)
        : root(createUSDStage(metersPerUnit, true))
        , layers(overRootStage())
        , light(overRootStage())
        , camera(overRootStage())
        , assembly(overRootStage())
        , materialMgr(std::make_shared<USDMaterialMgr>(root))
    {
        root->GetDefaultPrim().GetPayloads().AddPayload(layers->GetRootLayer()->GetIdentifier());
        for (const UsdStageRefPtr& stage : {light, camera, assembly})
            layers->GetRootLayer()->GetSubLayerPaths().push_back(stage->GetRootLayer()->GetIdentifier());
    }

    template <class Sync>
    std::unique_ptr<Sync> make(const UsdStageRefPtr& layer, const Entity::SPtr& entity, bool uniqueName = true,
                               const UsdStageRefPtr& naming = nullptr)
    {
        auto sync = std::make_unique<Sync>(root, layer, naming ? naming : assembly, materialMgr, entity, sdf("/root"),
                                           uniqueName);
        sync->initialize();
        return sync;
    }

    UsdStageRefPtr root;
    UsdStageRefPtr layers;
    UsdStageRefPtr light;
    UsdStageRefPtr camera;
    UsdStageRefPtr assembly;
    std::shared_ptr<USDMaterialMgr> materialMgr;
};

inline Entity::SPtr pointLight(const QString& name, LightingComponent** lighting = nullptr)
{
    auto* component = new LightingComponent();
    component->setLightType(0);
    if (lighting)
        *lighting = component;
    return std::make_shared<Entity>(name, new LocationComponent(), new MeshDisplayComponent(), component, nullptr);
}

template <class T>
T valueOf(const UsdAttribute& attribute)
{
    T value{};
    EXPECT_TRUE(attribute.Get(&value)) << attribute.GetName().GetString();
    return value;
}

inline TfToken authoredVisibility(const UsdStageRefPtr& stage, const SdfPath& path)
{
    const UsdAttribute attribute = UsdGeomImageable(stage->GetPrimAtPath(path)).GetVisibilityAttr();
    TfToken value;
    if (!attribute.IsAuthored() || !attribute.Get(&value))
        return TfToken();
    return value;
}

} // namespace SyncFixture
