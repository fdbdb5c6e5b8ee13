#pragma once

// The resource a compositing node takes its content from (a bitmap, a
// vector image, a font, a vector mask), named by the object URL held in the
// node's resource-path parameter.

#include <string>
#include <string_view>

#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXData::Content {
class CompNode;
class Parameter;
class Resource;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// The name of the node's resource-path parameter: "maskvectorresourcepath"
/// for a "blend" filter, "vectorresourcepath" for "svg", "bitmapresourcepath"
/// for "bitmap" and for graph input nodes, "fontdata" for "text" (filter
/// names compared exactly); empty for every other node.
std::string_view getResourcePathParameter(const Ptv::MVXData::Content::CompNode& node);

/// The node's own parameter of that name, or null when it has none or its
/// value is a function graph.
Ptv::MVXData::Content::Parameter* findResourcePathParameter(const Ptv::MVXData::Content::CompNode& node);

/// The constant text of that parameter for a node of a loaded package;
/// empty otherwise.
QString getResourcePathValue(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& node);

/// The resource the object is, or the loaded resource its resource-path
/// parameter designates (resolved below the context, the packages-list
/// root); empty otherwise.
Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>
getResourceBox(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& context,
               const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object);

/// The resource the URL designates below the context; empty for an empty
/// URL or anything but a resource.
Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>
findResourceFromUrl(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& context, const QString& url);

/// Whether the object is a resource of a loaded package whose "type" is the
/// text, byte for byte.
bool isResourceOfType(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object, const std::string& type);

} // namespace Ptv::MVXDataControl
