/*
 * Finds the resource that a graph node refers to through one of its parameters. The kind of node
 * decides the name of that parameter, the name picks the parameter from the node's list, and its
 * constant value is a URL resolved against a context object. Nothing is stored between calls, and
 * a step that finds nothing hands an empty or null result to the next.
 */
#include "mvxdatacontrol/resources/NodeResourceReferences.h"

#include "data/AttributeBase.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::MVXData::Content::CompFilter;
using Ptv::MVXData::Content::CompInputBridge;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Parameter;
using Ptv::MVXData::Content::Resource;
using ResourceBox = Ptv::Data::DataPointerBox<Resource>;

/// The parameter list of the node's implementation when it is a filter or a
/// graph input node.
const Ptv::MVXData::Content::FilterParamsList* resourceParameterList(const CompNode& node)
{
    // Covers the same two implementation kinds as getResourcePathParameter; a kind added to only
    // one of them would still find no parameter.
    if (const auto* filter = node.compImplementation.childAs<CompFilter>())
        return &filter->parameters;
    if (const auto* bridge = node.compImplementation.childAs<CompInputBridge>())
        return &bridge->parameters;
    return nullptr;
}

} // namespace

// The views returned point at string literals, so they stay valid after the node is gone. An empty
// view means that the node refers to no resource: a "text" filter gives "fontdata", a filter of an
// unlisted name gives nothing.
std::string_view getResourcePathParameter(const CompNode& node)
{
    if (const auto* filter = node.compImplementation.childAs<CompFilter>()) {
        const std::string& name = filter->filter.value();
        if (name == "blend")
            return "maskvectorresourcepath";
        if (name == "svg")
            return "vectorresourcepath";
        if (name == "bitmap")
            return "bitmapresourcepath";
        if (name == "text")
            return "fontdata";
        return {};
    }
    if (node.compImplementation.childAs<CompInputBridge>())
        return "bitmapresourcepath";
    return {};
}

Parameter* findResourcePathParameter(const CompNode& node)
{
    const std::string_view name = getResourcePathParameter(node);
    const Ptv::MVXData::Content::FilterParamsList* parameters = resourceParameterList(node);
    if (name.empty() || !parameters)
        return nullptr;
    for (Parameter* parameter : parameters->items()) {
        if (parameter->name.value() != name)
            continue;
        // A value driven by a function graph has no constant path to read. The search ends here,
        // so a later parameter of the same name is not tried.
        if (parameter->paramValue.childAs<Ptv::MVXData::Content::FuncGraph>())
            return nullptr;
        return parameter;
    }
    return nullptr;
}

QString getResourcePathValue(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& node)
{
    const auto* compNode = node.as<CompNode>();
    if (!compNode || !compNode->isAttachedToRoot())
        return {};
    const Parameter* parameter = findResourcePathParameter(*compNode);
    if (!parameter)
        return {};
    // The cast also gives null for a missing child, which then reads as an empty path.
    const auto* constant = dynamic_cast<const Ptv::Data::AttributeBase*>(parameter->paramValue.child());
    return constant ? QString::fromStdString(constant->toString()) : QString();
}

ResourceBox getResourceBox(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& context,
                           const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object)
{
    // A resource passed in directly is returned even when detached; only one reached through a
    // node's URL must be attached to the root.
    if (auto* resource = object.as<Resource>())
        return ResourceBox(resource);
    if (!object.as<CompNode>())
        return {};
    const QString url = getResourcePathValue(object);
    if (url.isEmpty())
        return {};
    auto* resource = UrlTools::getBoxesFromUrl(context.get(), url).as<Resource>();
    if (resource && resource->isAttachedToRoot())
        return ResourceBox(resource);
    return {};
}

ResourceBox findResourceFromUrl(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& context, const QString& url)
{
    if (url.isEmpty())
        return {};
    // Unlike getResourceBox, this does not test attachment, so callers that need an attached
    // resource must check it themselves.
    return ResourceBox(UrlTools::getBoxesFromUrl(context.get(), url).as<Resource>());
}

bool isResourceOfType(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object, const std::string& type)
{
    auto* resource = object.as<Resource>();
    if (!resource)
        return false;
    const ResourceListener* listener = ResourceListener::getOrCreate(ResourceBox(resource));
    // The type must match exactly, including case.
    return listener && listener->getResourceType() == type;
}

} // namespace Ptv::MVXDataControl
