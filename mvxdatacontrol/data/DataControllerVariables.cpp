#include "data/FindParent.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/StaticVariables.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"

namespace Ptv::MVXDataControl {

namespace {

/// The object itself when it is of the class, else its nearest ancestor of
/// that class.
template <typename T>
T* variablesScopeOf(Ptv::Data::BaseObject* object)
{
    if (auto* self = dynamic_cast<T*>(object))
        return self;
    return Ptv::Data::findParent<T>(object->parent());
}

/// Appends the value inputs of a graph or function that share a bit with
/// the type filter; image entries are never variables.
void appendVisibleInputs(const Ptv::Data::ContainerListBase& inputs, int typeFilter,
                         std::list<std::pair<std::string, int>>& variables)
{
    for (const Ptv::Data::BaseObject* child : inputs) {
        const auto* input = dynamic_cast<const Ptv::MVXData::Content::ParamInput*>(child);
        if (!input || input->isConnectable.value())
            continue;
        const int type = int(input->type.value());
        if (type & typeFilter)
            variables.emplace_back(input->identifier.value(), type);
    }
}

} // namespace

Ptv::MVXData::Content::FxMapGraph* DataController::getParentFxMapGraph(const Ptv::Data::BaseObject* object)
{
    if (!object)
        return nullptr;
    if (auto* graph = dynamic_cast<const Ptv::MVXData::Content::FxMapGraph*>(object))
        return const_cast<Ptv::MVXData::Content::FxMapGraph*>(graph);
    return Ptv::Data::findParent<Ptv::MVXData::Content::FxMapGraph>(object->parent());
}

std::list<std::pair<std::string, int>> DataController::getVisibleVariables(const ObjectBox& place, int type)
{
    using namespace Ptv::MVXData::Content;
    std::list<std::pair<std::string, int>> variables;
    Ptv::Data::BaseObject* object = place.get();
    if (!object || !object->isAttachedToRoot())
        return variables;
    const int typeFilter = type != 0 ? type : ~3;

    Graph* graph = variablesScopeOf<Graph>(object);
    Function* function = variablesScopeOf<Function>(object);
    if (!graph && !function)
        return variables;
    // The innermost of the two holds the place.
    const bool useGraph = graph && (!function || Ptv::Data::findParent<Function>(graph->parent()) == function);
    if (useGraph)
        appendVisibleInputs(graph->paramInputs, typeFilter, variables);
    else
        appendVisibleInputs(function->paramInputs, typeFilter, variables);

    using Ptv::MVXData::Desc::StaticVariables;
    const bool inFxMap = getParentFxMapGraph(object) != nullptr;
    int context = StaticVariables::ANY_FUNCTION | (inFxMap ? int(StaticVariables::FXMAP_FUNCTION) : 0);
    if (auto* node = variablesScopeOf<CompNode>(object)) {
        const auto* controller = dynamic_cast<const CompNodeController*>(CompNodeController::findController(node));
        const auto filter = controller ? controller->getFilterDesc() : nullptr;
        if (filter && filter->identifier == "pixelprocessor")
            context |= StaticVariables::PIXEL_FUNCTION;
    }

    const StaticVariables* table = StaticVariables::instance();
    if (!table)
        return variables;
    for (const StaticVariables::SystemVariable& variable : table->getVariables()) {
        if (!(variable.contexts & context))
            continue;
        if (type != 0 && variable.type != type)
            continue;
        variables.emplace_back(variable.name, variable.type);
    }
    return variables;
}

} // namespace Ptv::MVXDataControl
