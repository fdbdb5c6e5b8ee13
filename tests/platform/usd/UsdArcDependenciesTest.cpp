// The bookkeeping of which layers a stage's arcs reach.

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Ptv::Usd;

namespace {

std::string identifier(const UsdStageRefPtr& stage)
{
    return stage->GetRootLayer()->GetIdentifier();
}

std::vector<std::string> usedLayers(const UsdStageRefPtr& stage)
{
    std::vector<std::string> identifiers;
    for (const SdfLayerHandle& layer : stage->GetUsedLayers())
        identifiers.push_back(layer->GetIdentifier());
    std::sort(identifiers.begin(), identifiers.end());
    return identifiers;
}

TEST(UsdArcDependenciesTest, AStackReachedAgainHoldsTheSublayersItHasNow)
{
    // The referenced stage gains a sublayer while the stage does not use it.
    UsdStageRefPtr asset = UsdStage::CreateInMemory("asset");
    asset->SetDefaultPrim(asset->DefinePrim(SdfPath("/Model")));
    UsdStageRefPtr parts = UsdStage::CreateInMemory("parts");
    parts->DefinePrim(SdfPath("/Model/Part"));
    UsdStageRefPtr stage = UsdStage::CreateInMemory("stage");
    const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
    holder.GetReferences().AddReference(identifier(asset));
    EXPECT_TRUE(holder.GetAllChildrenNames().empty());
    holder.GetReferences().ClearReferences();

    asset->GetRootLayer()->InsertSubLayerPath(identifier(parts));
    holder.GetReferences().AddReference(identifier(asset));
    EXPECT_TRUE(stage->GetPrimAtPath(SdfPath("/Holder/Part")));
    EXPECT_EQ(usedLayers(stage), usedLayers(UsdStage::Open(stage->GetRootLayer())));
}

} // namespace
