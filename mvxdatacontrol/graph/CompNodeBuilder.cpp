/*
 * Turns a node request into a node of the graph and, for a filter that reads a file, fills in the
 * parameters that depend on that file. createNode refuses a path that cannot be stored, then runs
 * buildNode inside one command group. buildNode picks the graph call by the kind of request and
 * hands a bitmap node to setupBitmap. That step finds the decoded image through the resource
 * listeners and derives the output size, color mode and bit depth from it through two small
 * conversion functions.
 */
#include "mvxdatacontrol/graph/CompNodeBuilder.h"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>

#include <boost/any.hpp>

#include <QObject>

#include "core/ComponentsTable.h"
#include "core/Log.h"
#include "core/UVTileCoordinate.h"
#include "data/Vec.h"
#include "image/surfaces/SurfaceDesc.h"
#include "image/surfaces/SurfaceFormat.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "core/CommandGroupBlock.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/GraphUvTile.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/resources/ImageListener.h"
#include "mvxdatacontrol/resources/ImageResolver.h"
#include "mvxdatacontrol/resources/NodeResourceReferences.h"
#include "mvxdatacontrol/resources/ResourceImage.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

namespace Ptv::MVXDataControl {

namespace {

using BuilderObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

/// The decoded image of a bitmap resource the way a new bitmap node reads
/// it: the path's only resolver, or for a UDIM path the graph's tile, else
/// the first tile file on disk. Keeps the resolver alive while it is read.
struct BuilderBitmapImage
{
    ResourceListener::ResolverHandle handle;
    ImageResolver* resolver = nullptr;

    // May be called again to try another tile: the handle is replaced first, and the resolver is
    // then read from the new handle, so it never points into the one just dropped. It is null when
    // there is no handle or it holds another kind of resolver.
    void take(ImageListener& images, const Ptv::Core::UVTileCoordinate& tile)
    {
        handle = images.getImageResolver(tile);
        resolver = handle ? dynamic_cast<ImageResolver*>(handle->get()) : nullptr;
    }
    bool exists() const { return resolver && resolver->fileExists(); }
};

/// Writes one parameter of the new node through its controller; nothing
/// when the node's description has no such parameter.
void writeBuilderParameter(ParameterController* parameter, const boost::any& value)
{
    // boost::any keeps the exact type given by the caller (std::string, bool, unsigned int or
    // Vec<int, 2> here), and a cast to another type fails, so the type at each call matters as
    // much as the value.
    if (parameter)
        parameter->switchToConstantValue(value);
}

void makeBuilderParameterAbsolute(ParameterController* parameter)
{
    if (parameter)
        parameter->setFunctionParameterRelativeTo(InheritanceAbsolute);
}

} // namespace

CompNodeBuilder::CompNodeBuilder(GraphInstanceContext context, CompGraphController* graph)
    : m_context(std::move(context))
    , m_graph(graph)
{
}

NodeController* CompNodeBuilder::createNode(const NodeRequest& request) const
{
    // A resource path the package cannot store would leave a node without
    // its resource (the path's parameter refuses it): no node then.
    if (!request.path.isEmpty() && !isStorableText(request.path)) {
        warnUnstorable(QStringLiteral("The resource path of a new node"));
        return nullptr;
    }
    // Opened after the path check, so a refused request leaves no group behind.
    Ptv::Core::CommandGroupBlock group(QObject::tr("Create Node"));
    NodeController* node = buildNode(request);
    group.end();
    return node;
}

NodeController* CompNodeBuilder::buildNode(const NodeRequest& request) const
{
    if (!m_graph)
        return nullptr;
    // Only AtomicNode goes past this switch: the input and output kinds return at once and ignore
    // the request's filter and path.
    switch (request.kind) {
    case ColorInput:
        return m_graph->addInputNode(QString(), 1u);
    case GrayscaleInput:
        return m_graph->addInputNode(QString(), 2u);
    case ValueInput:
        return m_graph->addInputNode(QString(), 256u);
    case ColorOutput:
        return m_graph->addOutputNode(QString(), 1u);
    case AtomicNode:
        break;
    default:
        return nullptr;
    }
    CompFilterNodeController* node = m_graph->addFilterNode(request.filter);
    if (!node || request.path.isEmpty())
        return node;
    // With any other filter the path is ignored. The node is returned in every case, even when its
    // image could not be read.
    if (request.filter == Ptv::MVXData::Desc::FILTER_SVG)
        writeBuilderParameter(node->getParameterController("vectorresourcepath"), request.path.toStdString());
    else if (request.filter == Ptv::MVXData::Desc::FILTER_BITMAP)
        setupBitmap(node, request.path);
    return node;
}

// The path and the absolute output size mode are set before the image is looked for, so they stay
// when none is found. The size value, color switch and format are written only once an image with
// two nonzero sides is known.
void CompNodeBuilder::setupBitmap(NodeController* node, const QString& path) const
{
    auto* bitmap = dynamic_cast<CompNodeController*>(node);
    if (!bitmap)
        return;
    writeBuilderParameter(bitmap->getParameterController("bitmapresourcepath"), path.toStdString());
    ParameterController* outputSize = bitmap->getParameterController("outputsize");
    makeBuilderParameterAbsolute(outputSize);

    BuilderBitmapImage image;
    const auto packages = Ptv::Core::ComponentsTable::getComponent<PackagesListManager>();
    const ResourceListener::ResourceBox resource =
        packages ? findResourceFromUrl(BuilderObjectBox(packages->getRoot().get()), path)
                 : ResourceListener::ResourceBox();
    if (ImageListener* images = ImageListener::getOrCreate(BuilderObjectBox(resource.get()))) {
        if (!images->hasPathVariables()) {
            image.take(*images, Ptv::Core::UVTileCoordinate::invalid());
        } else {
            // The graph's tile in the material map, or no tile.
            const Ptv::Core::UVTileCoordinate tile = getGraphUvTile(m_context, Ptv::Core::UVTileCoordinate::invalid());
            // An invalid tile or the all-tiles value does not pick a single file, so both go on to
            // the search on disk.
            if (tile.isValid() && !tile.isAllTiles())
                image.take(*images, tile);
            // Also reached when the graph's own tile has no file: a graph on tile 1003 with files
            // for 1001 and 1002 alone takes the first one listed.
            if (!image.exists()) {
                const ResourceListener* listener = ResourceListener::getOrCreate(resource);
                const QList<Ptv::Core::UVTileCoordinate> files =
                    listener ? listener->findTileFiles() : QList<Ptv::Core::UVTileCoordinate>();
                if (!files.isEmpty())
                    image.take(*images, files.first());
            }
        }
    }

    // An image with a side of 0 pixels is no image (a file that did not
    // decode reads as 0 by 0): the node keeps the default size.
    Ptv::Surfaces::SurfaceDesc info;
    if (image.exists())
        info = image.resolver->getResourceImage()->getImageInfo();
    if (info.width == 0 || info.height == 0) {
        Ptv::Core::Log::warning(QStringLiteral("CompNodeBuilder"),
                                QObject::tr("No bitmap found to initialize a bitmap node (%1)")
                                    .arg(QString::number(bitmap->getNodeUid())));
        return;
    }
    // The parameter takes exponents of two, not pixels: an image of 1024 by 600 gives (10, 10).
    writeBuilderParameter(outputSize,
                          Ptv::Data::Vec<int, 2>(outputSizeExponent(info.width), outputSizeExponent(info.height)));
    if (Ptv::Surfaces::channelCount(info.format) == 1)
        writeBuilderParameter(bitmap->getParameterController("colorswitch"), false);
    // A result of 0 means the pixel format has no entry, and the format parameter is then left as
    // it is.
    if (const unsigned int format = bitDepthFormat(info.format)) {
        ParameterController* depth = bitmap->getParameterController("format");
        makeBuilderParameterAbsolute(depth);
        writeBuilderParameter(depth, format);
    }
}

// Runs outside the command group of createNode, and accepts the null that createNode may return.
void CompNodeBuilder::setPosition(NodeController* node, const QPointF& position) const
{
    if (node)
        node->setPosition(position);
}

// The exponent of the smallest power of two that holds the side, or -1 for a side of 0, which
// setupBitmap has already ruled out.
int CompNodeBuilder::outputSizeExponent(unsigned int side)
{
    if (side == 0)
        return -1;
    // For 600 the bit width is 10, so highest is 9 (512) and the result is rounded up to 10. For
    // 1024 highest is 10 and is kept, and a side of 1 gives 0.
    const int highest = int(std::bit_width(side)) - 1;
    return std::has_single_bit(side) ? highest : highest + 1;
}

// Depends on the channel type alone, not on the number of channels: 16-bit gives 1, half float 2,
// float 3, and any format not listed 0.
unsigned int CompNodeBuilder::bitDepthFormat(unsigned int pixelFormat)
{
    switch (pixelFormat) {
    case Ptv::Surfaces::Gray16:
    case Ptv::Surfaces::RGB16:
    case Ptv::Surfaces::RGBA16:
        return 1;
    case Ptv::Surfaces::GrayHalf:
    case Ptv::Surfaces::RGBHalf:
    case Ptv::Surfaces::RGBAHalf:
        return 2;
    case Ptv::Surfaces::GrayFloat:
    case Ptv::Surfaces::RGBFloat:
    case Ptv::Surfaces::RGBAFloat:
        return 3;
    default:
        return 0;
    }
}

} // namespace Ptv::MVXDataControl
