// `--connect-image`: image files imported as linked bitmap resources, read
// by a bitmap node feeding a transformation node, which takes the place of
// a graph input node (in place) or feeds the instance's input.
#include "app/edit/Editor_Impl.h"

#include "app/KestruneLog.h"
#include "app/KestruneProcessingError.h"
#include "app/edit/KestruneConnectImageProcessingError.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "core/UVTileCoordinate.h"
#include "data/Vec.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/package/PackageFilePath.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/GraphItemIndex.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/resources/ImageListener.h"
#include "mvxdatacontrol/resources/ImageResolver.h"
#include "mvxdatacontrol/resources/ResourceImage.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

#include <QFileInfo>

#include <cmath>

using Ptv::MVXDataControl::CompFilterNodeController;
using Ptv::MVXDataControl::ResourceListener;

namespace ProgramCommand {

namespace {

// Turns the option's values into linked bitmap and transformation nodes in the output graph, in
// two phases. The first parses the values, imports each image file, builds its pair of nodes and
// keeps them in a map under the input's name. The second walks that map and joins each
// transformation output either to the readers of an input node, which it then removes, or to a
// connector of the instance. m_imageInProgress records what was made for the current image and
// m_imageInputName its name, so a failed image can be taken out again with a warning while the
// others go on.
const QString connectImageOption = QStringLiteral("connect-image");
// Used both ways: the bitmap node sits 128 to the left of its transformation node, and the input
// cursor moves 128 down after each image connected.
constexpr double imageNodeSpacing = 128.;

// Shared by the check before the import and by the in-place replacement, which looks the input up
// a second time.
QString missingInputNode(const QString& name)
{
    return QStringLiteral("--%1 cannot find image input node \"%2\" in graph.").arg(connectImageOption, name);
}

// The counterpart for an instance, used by the early check and again when the connector is fetched
// for linking.
QString missingInstanceInput(const QString& name)
{
    return QStringLiteral("--%1 cannot find image input \"%2\" in instance to graph.").arg(connectImageOption, name);
}

// The smallest n with 2^n at least the size (0 for 1 and below).
int imageSizeLog2(std::uint32_t size)
{
    // Rounds up: 1024 gives 10 and 1025 gives 11, while 0 and 1 never enter the loop.
    int n = 0;
    // The bound of 31 keeps the shift below the 32 bits of the type, where it would be undefined.
    // A size above 2^31 therefore ends at 31.
    while (n < 31 && (std::uint32_t(1) << n) < size)
        ++n;
    return n;
}

// The bit depth of a pixel format: 16-bit integers 1, 16-bit floats 2,
// 32-bit floats 3, everything else 0.
int bitDepthOfPixelFormat(std::uint32_t format)
{
    // Only consulted when the request names no depth of its own. For example format 9 gives 1 and
    // 17 gives 3, while 8 has no case and gives 0.
    switch (format) {
    case 7:
    case 9:
    case 10: return 1;
    case 11:
    case 13:
    case 14: return 2;
    case 15:
    case 17:
    case 18: return 3;
    default: return 0;
    }
}

} // namespace

Editor_Impl::ImageRequests Editor_Impl::parseConnectImageRequests(const QStringList& values)
{
    const QChar separator = QLatin1Char('@');
    ImageRequests requests;
    for (const QString& value : values) {
        // Empty parts are kept so that names and values stay in step: "in@path@" still has three
        // parts, with an empty path that connectImage refuses later.
        const QStringList parts = value.split(separator, Qt::KeepEmptyParts);
        // A name plus whole pairs makes an odd number of parts. "in@path" has two parts and is
        // refused, and the message reports its one separator.
        if (parts.size() % 2 == 0)
            throw KestruneProcessingError(
                QStringLiteral("Parameters of option --%1 should be written as %2key%2value pairs appended to the "
                               "image identifier or another parameter and therefore have an even number of "
                               "separators %2, not %3.")
                    .arg(connectImageOption, QString(separator), QString::number(parts.size() - 1)));
        const QString& name = parts.first();
        // Keys stand at the odd positions 1, 3, 5 and so on, each with its value right after it.
        for (qsizetype i = 1; i + 1 < parts.size(); i += 2) {
            const QString& key = parts.at(i);
            const QString& text = parts.at(i + 1);
            const auto invalidValue = [&text, &key] {
                return KestruneProcessingError(
                    QStringLiteral("Option --%1 received invalid parameter value \"%2\" for %3.")
                        .arg(connectImageOption, text, key));
            };
            // The lookup creates the request at its first pair and finds it again afterwards.
            // Several option values naming the same input thus add to one request, and for a
            // repeated key the later value wins.
            ImageConnectionRequest& request = requests[name];
            if (key == QLatin1String("path")) {
                request.path = text;
            } else if (key == QLatin1String("format")) {
                request.format = text;
            } else if (key == QLatin1String("level")) {
                // A compression level is a number from 0 to 1.
                bool ok = false;
                const float level = text.toFloat(&ok);
                // Written as a negated range so that NaN, for which both comparisons are false, is
                // refused too. The ends 0 and 1 are accepted.
                if (!ok || !(level >= 0.f && level <= 1.f))
                    throw invalidValue();
                request.level = level;
            } else if (key == QLatin1String("tiling") || key == QLatin1String("absolute-size")) {
                // Both switches are parsed alike; the key then picks which field of the request
                // receives the result.
                bool ok = false;
                const bool on = stringToBool(text, &ok);
                if (!ok)
                    throw invalidValue();
                (key == QLatin1String("tiling") ? request.tiling : request.absoluteSize) = on;
            } else if (key == QLatin1String("bit-depth")) {
                bool ok = false;
                const BitDepth depth = stringToBitDepth(text, &ok);
                if (!ok)
                    throw invalidValue();
                request.bitDepth = depth;
            } else {
                // An unknown key is an error rather than ignored, so a misspelt one cannot
                // silently leave a default in force.
                throw KestruneProcessingError(
                    QStringLiteral("Option --%1 received invalid parameter %2.").arg(connectImageOption, key));
            }
        }
    }
    return requests;
}

// First phase: builds the nodes but does not yet join them to their destination. An empty optional
// means the option was not given, and the second phase then returns at once. A present map holds
// just the images that succeeded, so it may be empty. A null instance selects the graph's input
// nodes as the targets to check.
std::optional<Editor_Impl::ImageNodes> Editor_Impl::processImageConnections(
    const PackageBox& package, const Ptv::MVXDataControl::CompInstanceNodeController* instance)
{
    if (!given("connect-image"))
        return std::nullopt;
    // The whole option is parsed before the first image is imported, so a malformed last value
    // throws while the graph and the package still have nothing from this option.
    const ImageRequests requests = parseConnectImageRequests(listOption("connect-image"));
    ImageNodes nodes;
    // The image nodes made meanwhile are no input nodes.
    Ptv::MVXDataControl::GraphItemIndex index(*m_outputGraph);
    for (auto request = requests.cbegin(); request != requests.cend(); ++request)
        connectImage(request.key(), request.value(), package, instance, nodes, index);
    return nodes;
}

// Makes everything for one image, or nothing: a KestruneConnectImageProcessingError from any step
// ends in dropImageConnection and does not reach the caller. Other exceptions pass through.
void Editor_Impl::connectImage(const QString& name, const ImageConnectionRequest& request, const PackageBox& package,
                               const Ptv::MVXDataControl::CompInstanceNodeController* instance, ImageNodes& nodes,
                               Ptv::MVXDataControl::GraphItemIndex& index)
{
    // Must be set before the helpers run, as their messages and the final warning take the input's
    // name from here.
    m_imageInputName = name;
    // Starts from an empty record, so that an early failure cannot remove the nodes of the image
    // before.
    m_imageInProgress = ImageConnectionNodes();
    try {
        // The input to feed comes first: for one that is not there no file
        // is opened, no image decoded and no node made.
        if (instance ? !instance->getInputConnectorController(name.toStdString())
                     : !index.findInputNode(name))
            throw KestruneConnectImageProcessingError(instance ? missingInstanceInput(name) : missingInputNode(name));
        if (request.path.isEmpty())
            throw KestruneConnectImageProcessingError(
                QStringLiteral("Cannot connect image input \"%1\" because the given filepath was not given or is "
                               "empty.")
                    .arg(name));
        // Stored in the member at once, before the next step can throw, so that the handler below
        // finds the resource. The two node helpers store their nodes in the same record
        // themselves.
        m_imageInProgress.resource = importImageResource(package, request);
        setImageResourceCooking(m_imageInProgress.resource, request);
        CompFilterNodeController* bitmap = createBitmapNode(m_imageInProgress.resource, request.bitDepth);
        CompFilterNodeController* transformation = createImageTransformationNode(request.tiling, request.absoluteSize);
        const auto& bitmapOutputs = bitmap->getOutputConnectorControllers();
        const auto& transformationInputs = transformation->getInputConnectorControllers();
        const auto& transformationOutputs = transformation->getOutputConnectorControllers();
        // The emptiness tests come first because first() needs a non-empty list; createLink is
        // reached only when all three lists have an entry.
        if (bitmapOutputs.isEmpty() || transformationInputs.isEmpty() || transformationOutputs.isEmpty()
            || !Ptv::MVXDataControl::GraphController::createLink(bitmapOutputs.first(), transformationInputs.first()))
            throw KestruneConnectImageProcessingError(
                QStringLiteral("--%1 cannot link the nodes of image input \"%2\".").arg(connectImageOption, name));
        // Filled in only once the pair is linked, and the record enters the map right after. Each
        // entry of the map therefore has its resource, both nodes and the output set, which the
        // second phase relies on without testing.
        m_imageInProgress.output = transformationOutputs.first();
        nodes.insert(name, m_imageInProgress);
        // Moves on only after a success, so a dropped image leaves no gap in the column.
        m_inputCursor.ry() += imageNodeSpacing;
    } catch (const KestruneConnectImageProcessingError& error) {
        dropImageConnection(m_imageInProgress, Ptv::Core::PathNames::text(error.what()));
    }
    // The map keeps its own copy of the record; clearing this one leaves no pointers of a finished
    // image behind.
    m_imageInProgress = ImageConnectionNodes();
}

// Undoes one image as far as it got: fields still null are skipped, so it serves a failure at any
// step as well as one in the second phase. The nodes go before the resource, since the bitmap node
// refers to it by URL.
void Editor_Impl::dropImageConnection(const ImageConnectionNodes& made, const QString& message)
{
    if (made.transformation)
        m_outputGraph->removeNode(made.transformation, false);
    if (made.bitmap)
        m_outputGraph->removeNode(made.bitmap, false);
    // The resource was imported for this image alone: it goes with it.
    if (made.resource) {
        const auto resource = made.resource->getResource();
        if (resource)
            Ptv::MVXDataControl::DataController::removeBoxes(
                {Ptv::MVXDataControl::DataController::ObjectBox(resource.get())});
    }
    // The cause is logged first, then the consequence. The second warning names m_imageInputName,
    // so each caller sets that before it can get here.
    logKestruneWarning(message);
    logKestruneWarning(QStringLiteral("Ignoring connection request on \"%1\"...").arg(m_imageInputName));
}

// Returns a listener that is never null; each failure throws. The file is checked before the
// package is touched, so a refused file leaves no resource to clean up.
ResourceListener* Editor_Impl::importImageResource(const PackageBox& package, const ImageConnectionRequest& request)
{
    // The file the system reaches: ".." after a link goes up from where the
    // link leads.
    const QFileInfo file(Ptv::MVXDataControl::resolvedLocalFilePath(request.path));
    // With the system's reason where the look at the file failed.
    const auto loadingFailed = [&](const QString& reason = QString()) {
        // Shows the path as the user wrote it, not the resolved one. The reason is appended after
        // arg() has run, so a percent sign in it is not taken for a placeholder.
        return KestruneConnectImageProcessingError(
            QStringLiteral("--%1 cannot connect to image input \"%2\" because loading \"%3\" failed")
                .arg(connectImageOption, m_imageInputName, request.path)
            + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    };
    const Ptv::Core::PathStatus status(file.filePath());
    if (!status.cannotLook().isEmpty())
        throw loadingFailed(status.cannotLook());
    if (!status.exists())
        throw loadingFailed();
    // A FIFO or a device would block the image reading or never end.
    if (!status.isFile())
        throw KestruneConnectImageProcessingError(
            QStringLiteral("--%1 cannot connect to image input \"%2\" because \"%3\" is not a regular file")
                .arg(connectImageOption, m_imageInputName, request.path));
    // For "/img/wood.v2.png" the type passed is "PNG" and the name "wood", as suffix() takes what
    // follows the last dot and baseName() what precedes the first. The absolute path keeps the
    // link independent of the working directory.
    ResourceListener* listener = Ptv::MVXDataControl::PackageController::addLinkedResource(
        Ptv::MVXDataControl::PackageController::ObjectBox(package.get()), "bitmap", file.suffix().toUpper(),
        file.baseName(), file.absoluteFilePath(), Ptv::MVXDataControl::PackageController::AppendPosition);
    if (!listener)
        throw loadingFailed();
    return listener;
}

// Runs after the import, so an unknown format throws with the resource already recorded, and the
// handler in connectImage removes it again.
void Editor_Impl::setImageResourceCooking(ResourceListener* resource, const ImageConnectionRequest& request)
{
    std::uint32_t format = 0;
    // The comparison is exact, so "jpeg" in lower case is refused. An empty format counts as "RAW"
    // and keeps 0.
    if (request.format == QLatin1String("JPEG"))
        format = 4;
    else if (!request.format.isEmpty() && request.format != QLatin1String("RAW"))
        throw KestruneConnectImageProcessingError(
            QStringLiteral("--%1 cannot connect to image input \"%2\" because image format of file \"%3\" is not "
                           "known.")
                .arg(connectImageOption, m_imageInputName, request.path));
    resource->setCookedFormat(format);
    resource->setCookedQuality(request.level);
}

// The three conditions run in order, so a missing parameter or one without a modifier is never
// written to. boost::any keeps the exact C++ type, which is why callers build the value with an
// explicit type such as 0u or Vec<int, 2>.
void Editor_Impl::setImageNodeConstant(Ptv::MVXDataControl::CompNodeController* node, const char* parameter,
                                       const boost::any& value)
{
    Ptv::MVXDataControl::ParameterController* controller = node->getParameterController(parameter);
    if (!controller || !controller->getModifier() || !controller->switchToConstantValue(value))
        throw KestruneConnectImageProcessingError(
            QStringLiteral("--%1 cannot set parameter \"%2\" of a node of image input \"%3\".")
                .arg(connectImageOption, QString::fromLatin1(parameter), m_imageInputName));
}

// The method travels as a plain int and is cast back here unchecked, so callers pass only
// InheritanceMethod enumerators.
void Editor_Impl::setImageNodeRelativeTo(Ptv::MVXDataControl::CompNodeController* node, const char* parameter,
                                         int method)
{
    Ptv::MVXDataControl::ParameterController* controller = node->getParameterController(parameter);
    if (!controller || !controller->getModifier())
        throw KestruneConnectImageProcessingError(
            QStringLiteral("--%1 cannot set parameter \"%2\" of a node of image input \"%3\".")
                .arg(connectImageOption, QString::fromLatin1(parameter), m_imageInputName));
    controller->setFunctionParameterRelativeTo(static_cast<Ptv::MVXDataControl::InheritanceMethod>(method));
}

// Needs the image decoded to know its size and format, so a file that exists but cannot be read as
// an image is found out here. By then the node has been made and is removed by the caller's
// handler.
CompFilterNodeController* Editor_Impl::createBitmapNode(ResourceListener* resource, const BitDepth& bitDepth)
{
    CompFilterNodeController* node = m_outputGraph->addFilterNode(Ptv::MVXData::Desc::FILTER_BITMAP);
    if (!node)
        throw KestruneConnectImageProcessingError(
            QStringLiteral("--%1 cannot create the bitmap node of image input \"%2\".")
                .arg(connectImageOption, m_imageInputName));
    // Recorded before the first setting, as each of the calls below may throw.
    m_imageInProgress.bitmap = node;

    const QString url = Ptv::MVXDataControl::UrlTools::getObjectUrl(resource->getResource().get());
    setImageNodeConstant(node, "bitmapresourcepath", boost::any(url.toStdString()));
    node->setPosition(QPointF(m_inputCursor.x() - imageNodeSpacing, m_inputCursor.y()));
    // Set before the constant size further down, so that those values are not read relative to the
    // parent or an input.
    setImageNodeRelativeTo(node, "outputsize", Ptv::MVXDataControl::InheritanceAbsolute);

    // Keeps its default when there is no listener, handle, resolver or loaded image. The zero size
    // test below turns all these cases into one failure.
    Ptv::Surfaces::SurfaceDesc image;
    if (Ptv::MVXDataControl::ImageListener* images =
            Ptv::MVXDataControl::ImageListener::getOrCreate(Ptv::MVXDataControl::ImageListener::ObjectBox(
                resource->getResource().get()))) {
        // The handle keeps the decoded image only while it is read here.
        const Ptv::MVXDataControl::ImageListener::ResolverHandle handle =
            images->getImageResolver(Ptv::Core::UVTileCoordinate(0, 0));
        // The cast gives null for a resolver of another kind as well as for a null pointer, and
        // the next condition covers both.
        auto* resolver = handle ? dynamic_cast<Ptv::MVXDataControl::ImageResolver*>(handle->get()) : nullptr;
        if (resolver && resolver->getResourceImage() && resolver->getResourceImage()->isLoaded())
            image = resolver->getResourceImage()->getImageInfo();
    }
    if (image.width == 0 || image.height == 0)
        throw KestruneConnectImageProcessingError(
            QStringLiteral("--%1 cannot connect to image input \"%2\" because loading \"%3\"resulted in an invalid "
                           "or empty resource.")
                .arg(connectImageOption, m_imageInputName, resource->getFilePath()));

    // The size is stored as powers of two, rounded up per side: a 300 by 200 image gives (9, 8),
    // that is 512 by 256.
    setImageNodeConstant(node, "outputsize", boost::any(Ptv::Data::Vec<int, 2>(imageSizeLog2(image.width),
                                                                               imageSizeLog2(image.height))));
    // A depth from the request wins over the one derived from the decoded image. Without it,
    // format 15 for example gives 3.
    const int code = bitDepth ? *bitDepth : bitDepthOfPixelFormat(image.format);
    setImageNodeRelativeTo(node, "format", Ptv::MVXDataControl::InheritanceAbsolute);
    setImageNodeConstant(node, "format", boost::any(static_cast<unsigned int>(code)));
    return node;
}

// Makes the second node of the pair, whose output is what later feeds the graph. It is placed at
// the cursor itself, level with the bitmap node on its left.
CompFilterNodeController* Editor_Impl::createImageTransformationNode(bool tiling, bool absoluteSize)
{
    CompFilterNodeController* node = m_outputGraph->addFilterNode(Ptv::MVXData::Desc::FILTER_TRANSFORMATION);
    if (!node)
        throw KestruneConnectImageProcessingError(
            QStringLiteral("--%1 cannot create the transformation node of image input \"%2\".")
                .arg(connectImageOption, m_imageInputName));
    m_imageInProgress.transformation = node;
    node->setPosition(m_inputCursor);
    // With tiling on, the parameter is left as the new node has it. With it off, the inheritance
    // is made absolute first, so that the constant 0 is not combined with an inherited value.
    if (!tiling) {
        setImageNodeRelativeTo(node, "tiling", Ptv::MVXDataControl::InheritanceAbsolute);
        setImageNodeConstant(node, "tiling", boost::any(0u));
    }
    // With absolute-size the node follows its input, the bitmap node, whose size is fixed from the
    // image. Otherwise it follows the parent.
    setImageNodeRelativeTo(node, "outputsize",
                           absoluteSize ? Ptv::MVXDataControl::InheritanceRelativeToInput
                                        : Ptv::MVXDataControl::InheritanceRelativeToParent);
    return node;
}

// Second phase for a graph edited directly: each pair takes over the position and the readers of
// the input node of the same name, which is then removed. A failure drops that pair and leaves its
// input node in place.
void Editor_Impl::processImageConnectionsInPlace(const std::optional<ImageNodes>& nodes)
{
    if (!nodes)
        return;
    // Each input node found without a walk of the nodes.
    Ptv::MVXDataControl::GraphItemIndex index(*m_outputGraph);
    for (auto entry = nodes->cbegin(); entry != nodes->cend(); ++entry) {
        // Set again for each entry, since the first phase left the name of its last image here.
        m_imageInputName = entry.key();
        const ImageConnectionNodes& made = entry.value();
        try {
            auto* input = index.findInputNode(entry.key());
            if (!input)
                throw KestruneConnectImageProcessingError(missingInputNode(entry.key()));
            const QPointF position = input->getPosition();
            made.bitmap->setPosition(QPointF(position.x() - imageNodeSpacing, position.y()));
            made.transformation->setPosition(position);

            // Settings first: once the readers are relinked, a failure could
            // no longer be undone by removing the image's nodes.
            const auto& outputs = input->getOutputConnectorControllers();
            // An input node without output connectors still needs an identifier for the type
            // query, so the standard one of a single output filter is used.
            const std::string outputIdentifier =
                outputs.isEmpty() ? Ptv::MVXDataControl::uniqueFilterOutputIdentifier() : outputs.first()->getIdentifier();
            if (input->getOutputType(outputIdentifier).maskedFlags(~0) == 2)
                setImageNodeConstant(made.bitmap, "colorswitch", boost::any(false));

            // The readers are gathered into a list of their own first, because relinking a reader
            // takes it away from the outputs being walked.
            QList<Ptv::MVXDataControl::InputConnectorController*> readers;
            for (Ptv::MVXDataControl::OutputConnectorController* output : outputs)
                readers += output->getConnectedInputs();
            for (Ptv::MVXDataControl::InputConnectorController* reader : readers)
                Ptv::MVXDataControl::GraphController::createLink(made.output, reader);
            // Comes last, when the readers already take their image from the transformation node.
            m_outputGraph->removeNode(input, false);
        } catch (const KestruneConnectImageProcessingError& error) {
            dropImageConnection(made, Ptv::Core::PathNames::text(error.what()));
        }
    }
}

// Second phase for an instantiation: the instance must not be null when there are nodes to
// connect. Nothing is replaced here; each transformation output is linked to the instance's
// connector of the same name.
void Editor_Impl::processImageConnectionsToInstance(const std::optional<ImageNodes>& nodes,
                                                    const Ptv::MVXDataControl::CompInstanceNodeController* instance)
{
    if (!nodes)
        return;
    for (auto entry = nodes->cbegin(); entry != nodes->cend(); ++entry) {
        m_imageInputName = entry.key();
        const ImageConnectionNodes& made = entry.value();
        try {
            Ptv::MVXDataControl::InputConnectorController* connector =
                instance->getInputConnectorController(entry.key().toStdString());
            if (!connector)
                throw KestruneConnectImageProcessingError(missingInstanceInput(entry.key()));
            // Only the flags under mask 3 are compared, so other flags of the connector do not
            // matter to the choice.
            if (connector->getConnectionInfo().maskedFlags(3) == 2)
                setImageNodeConstant(made.bitmap, "colorswitch", boost::any(false));
            // The link is the last step, so when it fails the pair is not yet joined to the
            // instance and can be removed whole.
            if (!Ptv::MVXDataControl::GraphController::createLink(made.output, connector))
                throw KestruneConnectImageProcessingError(
                    QStringLiteral("--%1 cannot link image input \"%2\" to the instance.")
                        .arg(connectImageOption, entry.key()));
        } catch (const KestruneConnectImageProcessingError& error) {
            dropImageConnection(made, Ptv::Core::PathNames::text(error.what()));
        }
    }
}

} // namespace ProgramCommand
