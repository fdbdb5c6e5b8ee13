/*
 * Answers questions about value-type words: which neutral value one has, which single type a
 * combined word takes on a node, and whether a function graph may drive a parameter. The functions
 * keep no state and change nothing; they read bits of the word and, for combined words, the type
 * of the node's first output. Output types 1 and 2 name images, so they are mapped to their float
 * counterparts 2048 and 256 before being compared with a parameter's word.
 */
#include "mvxdatacontrol/params/ParameterValueDefaults.h"

#include "data/Vec.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/TypedValues.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/params/ParameterController.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::Vec;

namespace {

// Tested with a bitwise and, so a combined word that has either bit counts as an image input too.
constexpr unsigned int kImageTypeBits = 1u | 2u;

/// The type of the node's first output; false for a null node or one
/// without output.
bool firstOutputType(const Ptv::MVXData::Content::CompNode* node, unsigned int& type)
{
    // On failure `type` is left untouched; callers start it at 0 and test the result.
    if (!node || node->compOutputs.empty())
        return false;
    type = static_cast<const Ptv::MVXData::Content::CompOutput*>(node->compOutputs.front())->compType.value();
    return true;
}

} // namespace

boost::any getDefaultValueForType(unsigned int type)
{
    // The order of the tests settles combined words. 258 is 0x100 | 0x2: the 0x2 test comes first,
    // so it yields 0, not the 1 of 0x100.
    if (type & (0x4000 | 0x8000))
        return std::string();
    if (type & 0x1)
        return Vec<float, 4>(0.f, 0.f, 0.f, 0.f);
    if (type & 0x2)
        return Vec<float, 1>(0.f);
    if (type & 0x100)
        return Vec<float, 1>(1.f);
    if (type & 0x200)
        return Vec<float, 2>(1.f, 1.f);
    if (type & 0x400)
        return Vec<float, 3>(1.f, 1.f, 1.f);
    if (type & 0x800)
        return Vec<float, 4>(1.f, 1.f, 1.f, 1.f);
    if (type & 0x10)
        return Vec<int, 1>(1);
    if (type & 0x20)
        return Vec<int, 2>(1, 1);
    if (type & 0x40)
        return Vec<int, 3>(1, 1, 1);
    if (type & 0x80)
        return Vec<int, 4>(1, 1, 1, 1);
    if (type & 0x4)
        return false;
    return {};
}

boost::any getParameterValueOrDefault(const Ptv::MVXData::Content::ParamInput& input)
{
    if (input.defaultValue.child())
        return DataController::getValueAsAny(input);
    return getDefaultValueForType(input.type.value());
}

std::uint32_t getPrimaryInputUid(const Ptv::MVXData::Content::Graph& graph)
{
    if (graph.paramInputs.empty())
        return 0;
    const unsigned int stored = graph.primaryInput.value();
    // A stored uid of 0 means that no primary input is set.
    if (stored != 0) {
        for (const Ptv::MVXData::Content::ParamInput* input : graph.paramInputs.items()) {
            if (input->uid.value() != stored)
                continue;
            if (input->type.value() & kImageTypeBits)
                return stored;
            // The stored input exists but is no image, so the search falls back to the first image
            // input. With inputs 5 (type 256) and 7 (type 1) and 5 stored, the result is 7.
            break;
        }
    }
    for (const Ptv::MVXData::Content::ParamInput* input : graph.paramInputs.items()) {
        if (input->type.value() & kImageTypeBits)
            return input->uid.value();
    }
    return 0;
}

bool isSingleValueType(unsigned int type)
{
    return Ptv::MVXData::Desc::Type::isSingleValueType(int(type));
}

unsigned int getFirstOutputValueType(const Ptv::MVXData::Content::CompNode* node)
{
    unsigned int output = 0;
    if (!firstOutputType(node, output))
        return 0;
    if (output == 1)
        return 2048;
    if (output == 2)
        return 256;
    if (isSingleValueType(output) && output != 0x4000)
        return output;
    return 0;
}

unsigned int resolveValueType(unsigned int type, const Ptv::MVXData::Content::CompNode* node)
{
    // A single type needs no node, so null is fine here.
    if (isSingleValueType(type))
        return type;
    unsigned int output = 0;
    if (!firstOutputType(node, output))
        return 0;
    // The result is one bit of the word or 0. Word 2304 (0x800 | 0x100) gives 2048 for output 1,
    // 256 for output 2 and 0 for output 1024.
    switch (output) {
    case 1: return type & 0x800u;
    case 2: return type & 0x100u;
    case 4:
    case 16:
    case 32:
    case 64:
    case 128:
    case 256:
    case 512:
    case 1024:
    case 2048: return (type & output) ? output : 0u;
    default: return 0;
    }
}

bool canBeFunctionDriven(const ParameterController* controller, const Ptv::MVXData::Content::CompNode* node)
{
    const Ptv::MVXData::Desc::Parameter* description = controller ? controller->getParameterDesc() : nullptr;
    if (!description || controller->getParametersSetKind() != 1)
        return false;
    if (description->properties.count("disableFunction"))
        return false;
    const unsigned int type = unsigned(description->type);
    if (isSingleValueType(type))
        return true;
    unsigned int output = 0;
    if (!firstOutputType(node, output))
        return false;
    // Must stay in step with `resolveValueType`: a combined word is accepted here exactly when
    // that function gives a nonzero type for the same node.
    unsigned int mapped = 0;
    if (output == 1)
        mapped = 2048;
    else if (output == 2)
        mapped = 256;
    else if (output == 4 || output == 16 || output == 32 || output == 64 || output == 128 || output == 256 ||
             output == 512 || output == 1024 || output == 2048)
        mapped = output;
    else
        return false;
    return (type & mapped) != 0;
}

} // namespace Ptv::MVXDataControl
