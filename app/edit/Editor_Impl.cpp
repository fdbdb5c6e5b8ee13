#include "app/edit/Editor_Impl.h"

#include "app/KestruneLog.h"
#include "app/KestruneProcessingError.h"
#include "app/KestruneSingleProcessingError.h"
#include "app/PackageLoading.h"
#include "app/ProcessedPackage.h"
#include "app/Services.h"
#include "app/edit/EditJournal.h"
#include "core/ComponentsTable.h"
#include "core/ICommandManager.h"
#include "data/AttachedListener.h"
#include "data/BranchWalk.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackageFilePath.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/InvalidationBatch.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/GraphItemIndex.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackageItemIndex.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/ParametersListener.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using Ptv::MVXData::Content::Graph;
using Ptv::MVXDataControl::CompGraphController;
using Ptv::MVXDataControl::PackageController;

namespace ProgramCommand {

namespace {

const QPointF firstOutputNodePosition(156., 0.);
const QPointF firstInputNodePosition(-156., 0.);

} // namespace

Editor_Impl::Editor_Impl(Services* services)
    : AbstractKestruneCommand_Impl(services)
{
    setDefaultOutputName(QStringLiteral("%1_edited").arg(QStringLiteral("{inputName}")));
}

Editor_Impl::~Editor_Impl() = default;

// ---- Options ------------------------------------------------------------------

bool Editor_Impl::given(const char* name) const
{
    return hasOption(QString::fromLatin1(name));
}

QStringList Editor_Impl::listOption(const char* name) const
{
    return option(QString::fromLatin1(name)).toStringList();
}

QString Editor_Impl::textOption(const char* name) const
{
    return option(QString::fromLatin1(name)).toString();
}

// ---- Run ------------------------------------------------------------------------

void Editor_Impl::reset()
{
    m_rollBackFailed = false;
    AbstractKestruneCommand_Impl::reset();
    m_outputGraph = nullptr;
}

Editor_Impl::OutputUse Editor_Impl::outputUse() const
{
    return flag(QStringLiteral("output-merge")) ? OutputUse::MergesInto : OutputUse::Replaces;
}

void Editor_Impl::resetInput()
{
    AbstractKestruneCommand_Impl::resetInput();
    // A journal left from the previous input (one that handed nothing to
    // save) is undone like any other.
    rollBackInput();
    if (m_rollBackFailed)
        throw KestruneProcessingError("The edits of an earlier input could not be undone; the remaining inputs are "
                                      "not processed.");
    m_outputCursor = firstOutputNodePosition;
    m_inputCursor = firstInputNodePosition;
    m_imageInputName.clear();
}

void Editor_Impl::rollBackInput()
{
    // What is undone below is in memory only.
    m_outputGraph = nullptr;
    if (!m_journal) {
        releaseInputControllers();
        return;
    }
    const std::unique_ptr<EditJournal> journal = std::move(m_journal);
    try {
        // Undone as a whole, as it was built: each undo would otherwise
        // invalidate the instance and every output node behind it again.
        const Ptv::MVXDataControl::InvalidationBatch undoing;
        journal->rollBack();
    } catch (const std::exception& error) {
        // What is left of the input's edits could reach the next inputs:
        // the command stops before the next one (see `resetInput`).
        m_rollBackFailed = true;
        logKestruneError(
            QStringLiteral("Undoing the edits of input %1 failed: %2").arg(m_currentInputPath,
                                                                           QString::fromUtf8(error.what())));
    }
    releaseInputControllers();
}

namespace {

/// Takes the listener of the class that the object owns off it and deletes
/// it; nothing when it has none.
template <typename Listener>
void deleteAttached(Ptv::Data::BaseObject* object)
{
    auto* listener = Ptv::Data::findAttachedListener<Listener>(object);
    if (listener && object->removeListener(listener))
        delete listener;
}

} // namespace

void Editor_Impl::releaseInputControllers()
{
    const PackageBox package = std::exchange(m_inputPackage, PackageBox());
    if (!package || m_rollBackFailed)
        return;
    const auto graphs =
        PackageController::getChildElements<Graph>(PackageController::ObjectBox(package.get()), -1);
    for (const GraphBox& graph : graphs)
        deleteAttached<Ptv::MVXDataControl::GraphControllerListener>(graph.get());
    // What the controllers attached to the data for their look-ups (the
    // key indexes of lists, the parameter lists' indexes, the package's
    // item index) goes with them, and so do the entries and tables their
    // listeners left on the objects they heard: the package holds after its
    // input what it held after its loading. A later input that needs them
    // builds them again.
    deleteAttached<Ptv::MVXDataControl::PackageItemIndex>(package.get());
    Ptv::Data::BranchWalk::preOrder(package.get(), [](Ptv::Data::BaseObject* object) {
        if (object->listenerCount() != 0) {
            deleteAttached<Ptv::MVXDataControl::ListKeyIndex>(object);
            deleteAttached<Ptv::MVXDataControl::ParametersListener>(object);
            object->dropDeadListeners();
        }
        return true;
    });
}

void Editor_Impl::afterOptions()
{
    AbstractKestruneCommand_Impl::afterOptions();
    if (given("output-graph-name") && textOption("output-graph-name").isEmpty())
        throw KestruneProcessingError(
            QStringLiteral("Option --%1 was given an empty name: a graph needs an identifier.")
                .arg(QStringLiteral("output-graph-name")));

    // In place `connect-input` is ignored (with a warning). When instantiating,
    // an instance input takes one link: a second one would leave the nodes
    // made for the first unconnected.
    if (!flag(QStringLiteral("instantiate")) || !given("connect-input"))
        return;
    QSet<QString> connected;
    for (const QString& name : listOption("connect-input")) {
        if (connected.contains(name))
            throw KestruneProcessingError(
                QStringLiteral("Option --%1 names input \"%2\" more than once: an input is connected once.")
                    .arg(QStringLiteral("connect-input"), name));
        connected.insert(name);
    }
    if (!given("connect-image"))
        return;
    const ImageRequests images = parseConnectImageRequests(listOption("connect-image"));
    for (auto image = images.cbegin(); image != images.cend(); ++image) {
        if (connected.contains(image.key()))
            throw KestruneProcessingError(
                QStringLiteral("Input \"%1\" is named by both --%2 and --%3: an input is connected once.")
                    .arg(image.key(), QStringLiteral("connect-input"), QStringLiteral("connect-image")));
    }
}

ProcessedPackage Editor_Impl::processInput(const QString& inputPath, const QString& outputPath,
                                           const PackageBox& package)
{
    m_currentInputPath = inputPath;
    m_inputPackage = package;
    m_journal = std::make_unique<EditJournal>(Ptv::Core::ComponentsTable::getComponent<Ptv::Core::ICommandManager>());
    try {
        return processSelectedGraph(inputPath, outputPath, package);
    } catch (...) {
        rollBackInput();
        throw;
    }
}

void Editor_Impl::savePackage(const ProcessedPackage& package, const QString& outputPath)
{
    try {
        AbstractKestruneCommand_Impl::savePackage(package, outputPath);
    } catch (...) {
        rollBackInput();
        throw;
    }
    // The input's result is on disk; in memory its edits would leak into
    // the inputs still to come (a package that depends on the edited one
    // follows its edits): they are undone as after a failure.
    rollBackInput();
}

ProcessedPackage Editor_Impl::processSelectedGraph(const QString& inputPath, const QString& outputPath,
                                                   const PackageBox& package)
{
    if (!package)
        throw KestruneSingleProcessingError(QStringLiteral("No loaded package found for input \"%1\"").arg(inputPath));

    const GraphBox inputGraphBox = selectInputGraph(package);
    CompGraphController* inputGraph = CompGraphController::fromGraphBox(inputGraphBox);
    if (!inputGraph)
        throw KestruneSingleProcessingError("No graph found in the input file");
    const QString graphName = outputGraphName(inputGraph);
    if (graphName.isEmpty())
        throw KestruneSingleProcessingError(
            QStringLiteral("The graph made of \"%1\" would have an empty identifier.").arg(inputGraph->getGraphUrl()));

    PackageBox result;
    if (flag(QStringLiteral("instantiate"))) {
        // The result is a new package: saved over its own input, it would
        // replace the graph it instances. Merged into it, both graphs stay.
        if (!flag(QStringLiteral("output-merge")))
            refuseCurrentInputAsOutput(outputPath);
        result = prepareOutputPackage(package, graphName, outputPath);
        // The instance names the input's package: an output the input
        // depends on would then depend on itself.
        refuseDependencyCycle(graphName, {services()->packagesList()->getPackageUid(package)}, result, outputPath);
        m_outputGraph = PackageController::addGraph(PackageController::ObjectBox(result.get()), graphName,
                                                    PackageController::AppendPosition);
        if (!m_outputGraph)
            throw KestruneSingleProcessingError(
                QStringLiteral("Could not create graph \"%1\" in the output package.").arg(graphName));

        processOutputGraphAttribute(inputGraphBox);
        // The new graph is built in one bulk edit: each exposed parameter
        // would otherwise invalidate the instance and every output node
        // behind it again.
        const Ptv::MVXDataControl::InvalidationBatch building;
        const Ptv::MVXDataControl::CompInstanceNodeController* instance = m_outputGraph->addInstanceNode(inputGraphBox);
        if (!instance)
            throw KestruneSingleProcessingError(
                QStringLiteral("Could not create an instance of graph \"%1\".").arg(inputGraph->getGraphUrl()));
        processInstanceOutputs(inputGraph, instance);
        processImageConnectionsToInstance(processImageConnections(result, instance), instance);
        processInputConnectionsToInstance(inputGraph->getInputsController(), instance);
        processAndExposeInstanceParameters(inputGraph->getInputsController(), instance);
        copyInstancePresets(inputGraph);
    } else {
        if (!inputGraph->isEditable())
            throw KestruneSingleProcessingError(QStringLiteral("Graph \"%1\" in file \"%2\" is not editable.")
                                                    .arg(inputGraph->getGraphUrl(), inputPath));
        result = package;
        m_outputGraph = inputGraph;
        const QString oldUrl = m_outputGraph->getGraphUrl();
        m_outputGraph->setIdentifier(graphName);
        followGraphRename(package, oldUrl, m_outputGraph->getGraphUrl());
        processOutputGraphAttribute(GraphBox());
        removeOutputNodes();
        processImageConnectionsInPlace(processImageConnections(result));
        warnIgnoredConnectInputOption();
        warnIgnoredHideParameterOptions();
        processPresetRemoval();
    }

    insertPresetsFiles();
    processSetDefaultValues();
    processSwitchToConstant();
    processSetBitDepth();
    if (!flag(QStringLiteral("instantiate")) && flag(QStringLiteral("output-merge")))
        result = mergeEditedGraph(package, inputGraphBox, outputPath);
    return ProcessedPackage(result);
}

namespace {

/// The text attributes of the branch whose value is an object URL naming a
/// package: what the branch refers to in its own package or in others.
std::vector<Ptv::Data::Attribute<std::string>*> packageUrlAttributes(Ptv::Data::BaseObject* branch)
{
    std::vector<Ptv::Data::Attribute<std::string>*> found;
    Ptv::Data::BranchWalk::preOrder(branch, [&found](Ptv::Data::BaseObject* object) {
        if (!object->isAttribute())
            return true;
        if (auto* text = dynamic_cast<Ptv::Data::Attribute<std::string>*>(object)) {
            const QString url = QString::fromStdString(text->value());
            if (Ptv::MVXDataControl::UrlTools::isValidUrl(url) && Ptv::MVXDataControl::UrlTools::getDependencyUid(url) != 0)
                found.push_back(text);
        }
        return false;
    });
    return found;
}

/// The item (folder, graph, function, resource) the URL names, whatever it
/// names inside that item; null when it names none.
Ptv::Data::BaseObject* itemNamedBy(const QString& url, Ptv::Data::BaseObject* packagesListRoot)
{
    Ptv::MVXDataControl::UrlTools::ParsedUrl parsed;
    if (!Ptv::MVXDataControl::UrlTools::parseUrl(url, parsed) || parsed.empty())
        return nullptr;
    Ptv::MVXDataControl::UrlTools::UrlSegment& last = parsed.back();
    QString dependency;
    last.queryItem(Ptv::MVXDataControl::UrlTools::dependencyQueryKey(), &dependency);
    last.queryItems.clear();
    last.setQueryItem(Ptv::MVXDataControl::UrlTools::dependencyQueryKey(), dependency);
    last.fragment = QString();
    QString itemUrl;
    Ptv::MVXDataControl::UrlTools::toString(parsed, itemUrl);
    return Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(packagesListRoot, itemUrl).get();
}

/// The URL naming, in the package of the uid, the top-level item of the
/// identifier in place of the item the URL names, with what the URL names
/// inside it.
QString renamedItemUrl(const QString& url, const QString& identifier, std::uint32_t package)
{
    Ptv::MVXDataControl::UrlTools::ParsedUrl parsed;
    if (!Ptv::MVXDataControl::UrlTools::parseUrl(url, parsed) || parsed.empty())
        return url;
    Ptv::MVXDataControl::UrlTools::UrlSegment last = parsed.back();
    last.path = identifier;
    last.setQueryItem(Ptv::MVXDataControl::UrlTools::dependencyQueryKey(), QString::number(package));
    QString renamed;
    Ptv::MVXDataControl::UrlTools::toString(Ptv::MVXDataControl::UrlTools::ParsedUrl{last}, renamed);
    return renamed;
}

/// Whether the package of the uid is the target or depends on it, through
/// any chain of dependencies (each package looked at once).
bool dependsOn(const Ptv::MVXDataControl::PackagesListManager& packagesList, std::uint32_t uid, std::uint32_t target)
{
    QSet<std::uint32_t> seen;
    std::vector<std::uint32_t> pending{uid};
    while (!pending.empty()) {
        const std::uint32_t current = pending.back();
        pending.pop_back();
        if (current == target)
            return true;
        if (seen.contains(current))
            continue;
        seen.insert(current);
        const auto package = packagesList.findPackageByUid(current);
        if (!package)
            continue;
        for (const Ptv::MVXData::Content::Dependency* dependency : package->dependencies.items()) {
            if (dependency->filename.value() != Ptv::MVXData::Content::Dependency::selfFileName())
                pending.push_back(dependency->uid.value());
        }
    }
    return false;
}

} // namespace

void Editor_Impl::refuseDependencyCycle(const QString& graph, const QSet<std::uint32_t>& referred,
                                        const PackageBox& output, const QString& outputPath) const
{
    // The output may refer to itself, never to a package that depends on
    // it: the packages would need each other to load.
    const Ptv::MVXDataControl::PackagesListManager& packagesList = *services()->packagesList();
    const std::uint32_t outputUid = packagesList.getPackageUid(output);
    for (const std::uint32_t uid : referred) {
        if (uid == outputUid || !dependsOn(packagesList, uid, outputUid))
            continue;
        const auto package = packagesList.findPackageByUid(uid);
        throw KestruneSingleProcessingError(
            QStringLiteral("Graph \"%1\" cannot be merged into \"%2\": it refers to package %3, which depends on the "
                           "output; the output is left as it is.")
                .arg(graph, outputPath, package ? packagesList.getPackageFilePath(package) : QString::number(uid)));
    }
}

Editor_Impl::PackageBox Editor_Impl::mergeEditedGraph(const PackageBox& input, const GraphBox& edited,
                                                      const QString& outputPath)
{
    // Nothing there to keep, or the output is the input itself: the edited
    // package is saved as it is.
    if (!QFileInfo::exists(outputPath) || Ptv::MVXDataControl::isSamePackageFile(outputPath, m_currentInputPath))
        return input;

    Ptv::MVXDataControl::PackagesListManager& packagesList = *services()->packagesList();
    const QString name = QString::fromStdString(edited->identifier.value());
    const PackageBox merged = prepareOutputPackage(input, name, outputPath);
    const std::uint32_t inputUid = packagesList.getPackageUid(input);
    const std::uint32_t outputUid = packagesList.getPackageUid(merged);
    const auto refused = [&](const QString& reason) {
        return KestruneSingleProcessingError(
            QStringLiteral("Graph \"%1\" cannot be merged into \"%2\": %3; the output is left as it is.")
                .arg(name, outputPath, reason));
    };

    // A copy of the graph as it stands after its edits, made outside the
    // tree and put into the output as one edit: the behaviours then hear it
    // as any new graph, and the output gains a dependency on each package
    // the copy refers to, as a graph instancing another does.
    std::unique_ptr<Graph> copy = std::make_unique<Graph>();
    if (!Ptv::MVXDataControl::DataTools::cloneThroughXml(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(edited.get()),
                                                         *copy))
        throw refused(QStringLiteral("it could not be copied"));

    // What the copy names in its own package: the graph itself stays the
    // copy, a resource is copied along (the bitmap or file it reads is read
    // from the output then), and any other item (a graph it instances, a
    // function) is read from the input package, on which the output then
    // depends.
    struct Renamed
    {
        Ptv::Data::Attribute<std::string>* attribute;
        const Ptv::Data::BaseObject* item;
        QString url;
    };
    std::vector<Renamed> renamed;
    std::vector<const Ptv::Data::BaseObject*> resources;
    QSet<std::uint32_t> referred;
    for (Ptv::Data::Attribute<std::string>* attribute : packageUrlAttributes(copy.get())) {
        const QString url = QString::fromStdString(attribute->value());
        const std::uint32_t uid = Ptv::MVXDataControl::UrlTools::getDependencyUid(url);
        if (uid != inputUid) {
            referred.insert(uid);
            continue;
        }
        const Ptv::Data::BaseObject* item = itemNamedBy(url, packagesList.getRoot().get());
        if (item == edited.get()) {
            renamed.push_back({attribute, item, url});
        } else if (dynamic_cast<const Ptv::MVXData::Content::Resource*>(item)) {
            renamed.push_back({attribute, item, url});
            if (std::find(resources.begin(), resources.end(), item) == resources.end())
                resources.push_back(item);
        } else {
            referred.insert(uid);
        }
    }
    refuseDependencyCycle(name, referred, merged, outputPath);

    std::vector<std::unique_ptr<Ptv::MVXData::Content::Resource>> resourceCopies;
    for (const Ptv::Data::BaseObject* resource : resources) {
        auto resourceCopy = std::make_unique<Ptv::MVXData::Content::Resource>();
        if (!Ptv::MVXDataControl::DataTools::cloneThroughXml(
                Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(const_cast<Ptv::Data::BaseObject*>(resource)),
                *resourceCopy))
            throw refused(QStringLiteral("its resource \"%1\" could not be copied")
                              .arg(QString::fromStdString(
                                  static_cast<const Ptv::MVXData::Content::Resource*>(resource)->identifier.value())));
        resourceCopies.push_back(std::move(resourceCopy));
    }

    Ptv::MVXData::Content::Package* target = merged.get();
    const bool added = Ptv::MVXDataControl::GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            // Each item takes a uid and an identifier free in the output,
            // the ones put in before it included.
            QSet<std::uint32_t> uids;
            const auto place = [&](Ptv::MVXData::Content::ContentObjectBase& item) {
                std::uint32_t uid = Ptv::MVXDataControl::DataTools::generatePackageUid(&target->content);
                while (uids.contains(uid))
                    uid = Ptv::MVXDataControl::DataTools::generatePackageUid(&target->content);
                uids.insert(uid);
                item.uid.setValueNoHistory(uid);
                const QString identifier = Ptv::MVXDataControl::DataTools::getUniqueIdentifier(
                    PackageController::ObjectBox(target), QString::fromStdString(item.identifier.value()));
                item.identifier.setValueNoHistory(identifier.toStdString());
                return identifier;
            };
            QHash<const Ptv::Data::BaseObject*, QString> identifiers;
            identifiers.insert(edited.get(), place(*copy));
            Graph* graph = copy.release();
            target->content.pushBack(context, graph);
            for (std::size_t i = 0; i < resourceCopies.size(); ++i) {
                identifiers.insert(resources[i], place(*resourceCopies[i]));
                target->content.pushBack(context, resourceCopies[i].release());
            }
            for (const Renamed& reference : renamed)
                reference.attribute->setValue(
                    context, renamedItemUrl(reference.url, identifiers.value(reference.item), outputUid).toStdString());
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::PackageController", "Add Graph"));
    if (!added)
        throw refused(QStringLiteral("the output did not take it"));
    return merged;
}

// ---- Graph selection ------------------------------------------------------------

Editor_Impl::GraphBox Editor_Impl::selectInputGraph(const PackageBox& package)
{
    Ptv::MVXDataControl::PackagesListManager& packagesList = *services()->packagesList();
    if (given("input-graph")) {
        const QString given = textOption("input-graph");
        QString url = given;
        Ptv::MVXDataControl::UrlTools::setDependencyUid(url, packagesList.getPackageUid(package));
        const auto found =
            Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(packagesList.getRoot().get(), url);
        auto* graph = dynamic_cast<Graph*>(found.get());
        if (!graph && !Ptv::MVXDataControl::UrlTools::isValidUrl(given)) {
            // A bare name: the graph is named by its URL, as `info` prints
            // it after GRAPH-URL. The URLs of the package's graphs whose
            // last part is the name given are named, if it has any.
            QString name = given.section(QLatin1Char('?'), 0, 0);
            name = name.section(QLatin1Char('/'), -1);
            QStringList matching;
            const auto graphs = PackageController::getChildElements<Graph>(PackageController::ObjectBox(package.get()), -1);
            for (const GraphBox& candidate : graphs) {
                QString candidateUrl = Ptv::MVXDataControl::UrlTools::getObjectUrl(candidate.get());
                Ptv::MVXDataControl::UrlTools::removeDependencyQuery(candidateUrl);
                if (!name.isEmpty() && candidateUrl.section(QLatin1Char('/'), -1) == name)
                    matching << candidateUrl;
            }
            throw KestruneSingleProcessingError(
                QStringLiteral("Input graph \"%1\" could not be found in the input file: graphs are named by their "
                               "URL, as info prints it after GRAPH-URL%2.")
                    .arg(given, matching.isEmpty() ? QString()
                                                   : QStringLiteral(" (%1)").arg(matching.join(QStringLiteral(", ")))));
        }
        if (!graph)
            throw KestruneSingleProcessingError(
                QStringLiteral("Input graph \"%1\" could not be found in the input file.").arg(url));
        return GraphBox(graph);
    }

    // The first compositing graph in document order, folders entered where
    // they stand.
    Graph* first = nullptr;
    PackageController::forEachChildElement(
        package.get(),
        [&first](const Ptv::Data::BaseObject* element) {
            if (auto* graph = dynamic_cast<const Graph*>(element)) {
                first = const_cast<Graph*>(graph);
                return false;
            }
            return true;
        },
        -1);
    if (!first)
        throw KestruneSingleProcessingError("No graph found in the input file");
    return GraphBox(first);
}

QString Editor_Impl::outputGraphName(const CompGraphController* inputGraph) const
{
    QString name = given("output-graph-name") ? textOption("output-graph-name") : QStringLiteral("{inputGraph}");
    name.replace(QStringLiteral("{inputGraph}"), inputGraph->getIdentifier(), Qt::CaseSensitive);
    return name;
}

Editor_Impl::PackageBox Editor_Impl::prepareOutputPackage(const PackageBox&, const QString& outputGraphName,
                                                          const QString& outputPath)
{
    Ptv::MVXDataControl::PackagesListManager& packagesList = *services()->packagesList();
    // The run holds the output's lock from before its first read (see
    // `outputUse`): no other run saves there until this one is done.
    if (flag(QStringLiteral("output-merge")) && QFileInfo::exists(outputPath)) {
        // A file that is there but cannot be read is never replaced by a
        // package that lacks its content.
        if (loadPackagesWithDependencies(packagesList, {outputPath}, aliases(), true) != 0)
            throw KestruneSingleProcessingError(
                QStringLiteral("Output file \"%1\" exists but cannot be loaded to merge into; it is left as it is.")
                    .arg(outputPath));
        const PackageBox merged = packagesList.findPackageByFilePath(outputPath);
        if (!merged)
            throw KestruneSingleProcessingError(
                QStringLiteral("Output file \"%1\" exists but cannot be loaded to merge into; it is left as it is.")
                    .arg(outputPath));
        return merged;
    }

    const PackageBox created = packagesList.createUnsavedPackage(outputGraphName);
    Ptv::MVXDataControl::PackageToLoad record;
    record.package = created;
    packagesList.registerPackages({record});
    return created;
}

// ---- In place -------------------------------------------------------------------

void Editor_Impl::followGraphRename(const PackageBox& package, const QString& oldUrl, const QString& newUrl)
{
    if (oldUrl.isEmpty() || newUrl.isEmpty() || oldUrl == newUrl)
        return;
    // Only the input package is saved: references from other packages are
    // theirs to follow when they are edited themselves.
    const QSharedPointer<Ptv::MVXDataControl::PackagesListManager> packagesList = services()->packagesList();
    const QStringList affected = packagesList->getAffectedPaths(oldUrl);
    if (affected.isEmpty())
        return;
    const PackageBox target = package;
    Ptv::MVXDataControl::GraphEdits::run(
        [packagesList, target, affected, oldUrl, newUrl](Ptv::Data::ModificationContext& context) {
            return target
                && packagesList->replaceOldIdentifierInPath(context, target.get(), affected, newUrl, oldUrl);
        },
        QCoreApplication::translate("QObject", "Rename graph references"));
}

void Editor_Impl::removeOutputNodes()
{
    if (!given("remove-output"))
        return;
    // Each name found without a walk of the nodes; a removed node is
    // passed over when its name comes again.
    Ptv::MVXDataControl::GraphItemIndex index(*m_outputGraph);
    for (const QString& name : listOption("remove-output")) {
        if (auto* node = index.findOutputNode(name))
            m_outputGraph->removeNode(node, false);
    }
}

void Editor_Impl::warnIgnoredConnectInputOption() const
{
    if (given("connect-input"))
        logKestruneWarning(
            QStringLiteral("Ignoring option --%1 as it makes sense only when used together with option --%2.")
                .arg(QStringLiteral("connect-input"), QStringLiteral("instantiate")));
}

void Editor_Impl::warnIgnoredHideParameterOptions() const
{
    const bool all = flag(QStringLiteral("hide-parameters"));
    if (all || given("hide-parameter"))
        logKestruneWarning(
            QStringLiteral("Ignoring option --%1 as it makes sense only when used together with option --%2.")
                .arg(all ? QStringLiteral("hide-parameters") : QStringLiteral("hide-parameter"),
                     QStringLiteral("instantiate")));
}

} // namespace ProgramCommand
