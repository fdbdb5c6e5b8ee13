#pragma once

#include <QPointF>
#include <QString>

#include "mvxdatacontrol/graph/GraphInstanceContext.h"

namespace Ptv::MVXDataControl {

class CompGraphController;
class NodeController;

/// Creates one node of a compositing graph from a small request, as one
/// undo step named "Create Node": an input node of a fixed type, an output
/// node or an atomic node. A bitmap (filter kind 17) or SVG (kind 6) node
/// with a resource path is pointed at the resource; a bitmap node also
/// takes its output size, colour mode and bit depth from the image the
/// resource resolves to (for a UDIM path: the graph's tile, else the first
/// tile file found). Built per call; `CompGraphController::addResourceNode`
/// is the usual way in.
class CompNodeBuilder
{
public:
    /// What to create.
    struct NodeRequest
    {
        /// 0 colour input node, 1 greyscale input node, 2 float input node,
        /// 3 colour output node, 4 atomic node of `filter`; any other value
        /// creates nothing.
        int kind = 4;
        /// Filter kind of an atomic node.
        int filter = 0;
        /// Resource URL or path of a bitmap or SVG node; may be empty.
        QString path;
    };

    /// Request kinds.
    enum Kind { ColorInput = 0, GrayscaleInput = 1, ValueInput = 2, ColorOutput = 3, AtomicNode = 4 };

    CompNodeBuilder(GraphInstanceContext context, CompGraphController* graph);

    /// Builds the node inside the undoable command group "Create Node"; the
    /// new node's controller, or null when the kind creates nothing (the
    /// group is opened and closed all the same). An exception closes the
    /// group and goes on.
    NodeController* createNode(const NodeRequest& request) const;
    /// The build step itself, without the group.
    NodeController* buildNode(const NodeRequest& request) const;
    /// Moves a new node ("Move Node").
    void setPosition(NodeController* node, const QPointF& position) const;

    /// The output size parameter of an image side: the exponent of the
    /// smallest power of two not below it; -1 for 0 (no image).
    static int outputSizeExponent(unsigned int side);
    /// The "format" value of a pixel format: 1 for 16-bit, 2 for half and 3
    /// for float pixels of one, three or four channels; 0 (leave it) for
    /// the rest.
    static unsigned int bitDepthFormat(unsigned int pixelFormat);

private:
    void setupBitmap(NodeController* node, const QString& path) const;

    GraphInstanceContext m_context;
    CompGraphController* m_graph;
};

} // namespace Ptv::MVXDataControl
