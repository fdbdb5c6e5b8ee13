/*
 * Flattens a composed stage into plain strings, so that two stages can be compared by comparing
 * vectors. describeStage first gathers the prims into one list, then writes a line for each,
 * followed directly by the lines describeProperties appends for that prim. describeLayers covers
 * the layers separately. The stage is only read, and optional parts of a line appear only when
 * there is something to report.
 */
#include "tests/platform/usd/UsdStageDescription.h"

#include "platform/usd/SdfLayer.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdPrim.h"
#include "platform/usd/UsdPrimCache.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdRelationship.h"
#include "platform/usd/UsdVariantSets.h"

#include <algorithm>
#include <sstream>

using namespace Ptv::Usd;

namespace UsdTest {

namespace {

// Puts a space before each path, so an empty list gives an empty string and callers add their
// arrow without a trailing space.
std::string paths(const SdfPathVector& list)
{
    std::string text;
    for (const SdfPath& path : list)
        text += " " + path.GetString();
    return text;
}

void describeProperties(const UsdPrim& prim, std::vector<std::string>* lines)
{
    for (const UsdProperty& property : prim.GetAuthoredProperties()) {
        std::ostringstream line;
        line << "  " << property.GetPath().GetString();
        // The property is looked up by name as an attribute first; only if that fails is it tried
        // as a relationship.
        const UsdAttribute attribute = prim.GetAttribute(property.GetName());
        if (attribute) {
            VtValue value;
            if (attribute.Get(&value))
                line << " = " << value;
            std::vector<double> times;
            if (attribute.GetTimeSamples(&times) && !times.empty()) {
                line << " samples";
                for (const double time : times) {
                    VtValue sample;
                    // Reads the value at the sample's own time, so a line can end in " samples
                    // 1:10 5:20".
                    attribute.Get(&sample, UsdTimeCode(time));
                    line << " " << time << ":" << sample;
                }
            }
            SdfPathVector sources;
            if (attribute.GetConnections(&sources) && !sources.empty())
                line << " <-" << paths(sources);
        } else if (const UsdRelationship relationship = prim.GetRelationship(property.GetName())) {
            SdfPathVector targets;
            // Unlike connections, an empty target list still prints the bare arrow when GetTargets
            // succeeds.
            if (relationship.GetTargets(&targets))
                line << " ->" << paths(targets);
        }
        lines->push_back(line.str());
    }
}

} // namespace

std::vector<std::string> describeStage(const UsdStageRefPtr& stage, bool nodes)
{
    std::vector<std::string> lines;
    // The traversal does not yield the pseudo-root, so it is put in by hand.
    std::vector<UsdPrim> prims{stage->GetPseudoRoot()};
    for (const UsdPrim& prim : stage->Traverse(UsdTraverseInstanceProxies()))
        prims.push_back(prim);
    for (const UsdPrim& prim : prims) {
        std::ostringstream line;
        line << prim.GetPath().GetString() << " " << prim.GetTypeName().GetString() << " "
             << int(prim.GetSpecifier()) << " " << prim.flags() << " [";
        for (const TfToken& name : prim.GetAllChildrenNames())
            line << " " << name.GetString();
        line << " ]";
        if (nodes) {
            const Detail::PrimEntry* entry = stage->findEntry(prim.GetPath());
            // Nodes are linked by index into the entry's node array, ending at PrimNode::none.
            // Without an entry the loop starts at none and the array is never touched.
            for (uint32_t i = entry ? entry->firstNode : Detail::PrimNode::none; i != Detail::PrimNode::none;
                 i = entry->nodes[i].next) {
                const Detail::PrimNode& node = entry->nodes[i];
                // Passive nodes are left out of the text, but the walk still continues through
                // them.
                if (!node.passive())
                    line << " @" << node.stack->root()->GetIdentifier() << "@" << node.path.GetString();
            }
        }
        if (!prim.IsPseudoRoot()) {
            const VtDictionary customData = prim.GetCustomData();
            if (!customData.empty())
                line << " data " << VtValue(customData);
            if (prim.HasAuthoredDisplayName())
                line << " named " << prim.GetDisplayName();
            const UsdVariantSets sets = prim.GetVariantSets();
            for (const std::string& set : sets.GetNames())
                line << " variant " << set << "=" << sets.GetVariantSelection(set);
        }
        lines.push_back(line.str());
        if (!prim.IsPseudoRoot())
            describeProperties(prim, &lines);
    }
    return lines;
}

std::vector<std::string> describeLayers(const UsdStageRefPtr& stage)
{
    std::vector<std::string> lines;
    for (const SdfLayerHandle& layer : stage->GetUsedLayers())
        lines.push_back(layer->GetIdentifier());
    // Sorting makes the order in which used layers are returned irrelevant. The stack line is
    // added afterwards, so it stays last and keeps its own order.
    std::sort(lines.begin(), lines.end());
    std::string stack = "stack:";
    for (const SdfLayerHandle& layer : stage->GetLayerStack())
        stack += " " + layer->GetIdentifier();
    lines.push_back(std::move(stack));
    return lines;
}

} // namespace UsdTest
