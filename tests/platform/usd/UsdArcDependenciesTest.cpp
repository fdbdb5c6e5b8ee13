// The bookkeeping of which layers a stage's arcs reach.

#include "platform/usd/SdfLayer.h"
#include "platform/usd/SdfLayerOffset.h"
#include "platform/usd/SdfListOp.h"
#include "platform/usd/SdfPath.h"
#include "platform/usd/TfToken.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

TEST(UsdArcDependenciesTest, APrimComposesEveryOneOfManyReferences)
{
    // Seventy source stages, /Model/Part<i> in the i-th: referenced side by
    // side from one prim, or each referencing the next in a chain, which
    // composition follows 64 arcs deep.
    struct Case
    {
        const char* name;
        bool chain;
        size_t children;
    };
    constexpr int count = 70;
    for (const Case& test : {Case{"side by side", false, count}, Case{"in a chain", true, 64}}) {
        SCOPED_TRACE(test.name);
        std::vector<UsdStageRefPtr> sources;
        for (int i = 0; i < count; ++i) {
            UsdStageRefPtr source = UsdStage::CreateInMemory("source" + std::to_string(i));
            source->SetDefaultPrim(source->DefinePrim(SdfPath("/Model")));
            source->DefinePrim(SdfPath("/Model/Part" + std::to_string(i)));
            if (test.chain && i > 0)
                sources.back()->GetPrimAtPath(SdfPath("/Model")).GetReferences().AddReference(identifier(source));
            sources.push_back(std::move(source));
        }
        UsdStageRefPtr stage = UsdStage::CreateInMemory("stage");
        const UsdPrim holder = stage->DefinePrim(SdfPath("/Holder"));
        for (int i = 0; i < (test.chain ? 1 : count); ++i)
            holder.GetReferences().AddReference(identifier(sources[size_t(i)]), SdfPath(),
                                                SdfLayerOffset(), UsdListPositionBackOfAppendList);
        const TfTokenVector names = holder.GetAllChildrenNames();
        EXPECT_EQ(names.size(), test.children);
        for (size_t i = 0; i < std::min(names.size(), test.children); ++i)
            EXPECT_EQ(names[i].GetString(), "Part" + std::to_string(i));
        EXPECT_EQ(stage->GetUsedLayers().size(), test.children + 1);
    }
}

} // namespace
