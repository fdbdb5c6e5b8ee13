#include "app/edit/Editor_Impl.h"
#include "core/PathNames.h"

#include "app/KestruneLog.h"
#include "app/KestruneProcessingError.h"
#include "app/KestruneSingleProcessingError.h"
#include "app/PackageLoading.h"
#include "app/ProcessedPackage.h"
#include "app/Services.h"
#include "app/edit/EditJournal.h"
#include "core/ComponentsTable.h"
#include "core/FileDoorQt.h"
#include "core/ICommandManager.h"
#include "data/AttachedListener.h"
#include "data/BranchWalk.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/FunctionsEnum.h"
#include "mvxdatacontrol/behavior/RetrieveFunctionInstanceDependency.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/ExportFolder.h"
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
#include "mvxdatacontrol/resources/NodeResourceReferences.h"

#include <QCoreApplication>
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

/// Whether something is at the output's path to merge into. A look that
/// fails (a failing disk, no descriptor left) is no missing output, which a
/// package lacking its content would replace: the input is given up.
bool outputStands(const QString& outputPath)
{
    QString cannotLook;
    const Ptv::Core::FileDoor::Kind kind = Ptv::Core::FileDoorQt::kindOf(outputPath, &cannotLook);
    if (!cannotLook.isEmpty())
        throw KestruneSingleProcessingError(
            QStringLiteral("Output file \"%1\" cannot be looked at: %2; it is left as it is.").arg(outputPath, cannotLook));
    return kind != Ptv::Core::FileDoor::Kind::Missing;
}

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
    // Outputs left by a run that ended without completing them are given
    // up: their edits are undone.
    while (!m_heldOutputs.empty()) {
        const auto last = std::prev(m_heldOutputs.end());
        std::unique_ptr<EditJournal> journal = std::move(last->second.journal);
        dropMadeOutput(last->second);
        m_heldOutputs.erase(last);
        rollBack(std::move(journal), QStringLiteral("an unsaved output"));
    }
    m_heldPackages.clear();
    m_namesReferenced.clear();
    m_madeOutput = nullptr;
    m_rollBackFailed = false;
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
    rollBack(std::move(m_journal), QStringLiteral("input %1").arg(m_currentInputPath));
    releaseInputControllers();
}

void Editor_Impl::rollBack(std::unique_ptr<EditJournal> journal, const QString& what)
{
    if (!journal)
        return;
    try {
        // Undone as a whole, as it was built: each undo would otherwise
        // invalidate the instance and every output node behind it again.
        const Ptv::MVXDataControl::InvalidationBatch undoing;
        journal->rollBack();
    } catch (const std::exception& error) {
        // What is left of the edits could reach the next inputs: the
        // command stops before the next one (see `resetInput`).
        m_rollBackFailed = true;
        logKestruneError(QStringLiteral("Undoing the edits of %1 failed: %2").arg(what, Ptv::Core::PathNames::text(error.what())));
    }
}

Editor_Impl::PackageBox Editor_Impl::heldOutput(const QString& outputPath) const
{
    if (m_heldOutputs.empty())
        return {};
    const auto held = m_heldOutputs.find(Ptv::MVXDataControl::ExportFolder::resolvedPath(outputPath));
    return held == m_heldOutputs.end() ? PackageBox() : held->second.package;
}

void Editor_Impl::keepMergedOutput(const ProcessedPackage& processed, const PackageBox& input,
                                   const QString& outputPath)
{
    if (outputUse() != OutputUse::MergesInto || processed.isEmpty() || !m_journal)
        return;
    const QString key = Ptv::MVXDataControl::ExportFolder::resolvedPath(outputPath);
    auto held = m_heldOutputs.find(key);
    if (held == m_heldOutputs.end()) {
        // The input's own package, edited in place or given the new graph,
        // is saved at once (its edits are undone before the next input),
        // unless a later input merges into it too: it is then held like
        // any other output, with this input's edits, and saved once. A
        // missing output is held as a copy of the input's package (see
        // `makeOutputBase`): a later input's reference to the input's
        // package would otherwise name the output's items.
        if (processed.get() == input.get()
            && (outputUsersLeft(key) <= 1 || !Ptv::MVXDataControl::isSamePackageFile(outputPath, m_currentInputPath)))
            return;
        HeldOutput output;
        output.package = processed;
        output.path = outputPath;
        output.made = processed.get() == m_madeOutput;
        output.journal = std::make_unique<EditJournal>(nullptr);
        held = m_heldOutputs.emplace(key, std::move(output)).first;
        m_heldPackages.insert(processed.get());
    }
    held->second.inputs.append(m_currentInputPath);
    held->second.journal->append(*m_journal);
    m_journal.reset();
    m_madeOutput = nullptr;
}

void Editor_Impl::dropMadeOutput(const HeldOutput& held)
{
    // Never written, it names no file: a later loading of that path reads
    // what is there.
    if (held.made && services())
        services()->packagesList()->setPackageFilePath(held.package, QString());
}

bool Editor_Impl::outputDone(const QString& outputKey)
{
    const auto found = m_heldOutputs.find(outputKey);
    if (found == m_heldOutputs.end())
        return true;
    HeldOutput held = std::move(found->second);
    m_heldOutputs.erase(found);
    m_heldPackages.remove(held.package.get());
    m_namesReferenced.remove(held.package.get());
    // After a failed undo nothing more is saved: the package may hold what
    // was not undone.
    if (m_rollBackFailed) {
        dropMadeOutput(held);
        return false;
    }
    try {
        AbstractKestruneCommand_Impl::savePackage(ProcessedPackage(held.package), held.path);
    } catch (const KestruneSingleProcessingError& error) {
        logKestruneError(Ptv::Core::PathNames::text(error.what()));
        for (const QString& input : held.inputs)
            logKestruneError(QStringLiteral("Skipping %1...").arg(input));
        dropMadeOutput(held);
        rollBack(std::move(held.journal), QStringLiteral("output %1").arg(held.path));
        return false;
    } catch (...) {
        dropMadeOutput(held);
        rollBack(std::move(held.journal), QStringLiteral("output %1").arg(held.path));
        throw;
    }
    // Saved over its own file, the package now is what that file holds: it
    // stays so, and the inputs still to come see what the merges put in it
    // (the dependencies they gave it), as a later run would read it. A
    // package saved elsewhere (a new one) is undone.
    const QString file = services()->packagesList()->getPackageFilePath(held.package);
    if (!file.isEmpty() && Ptv::MVXDataControl::isSamePackageFile(file, held.path)) {
        held.journal->keep();
        return true;
    }
    rollBack(std::move(held.journal), QStringLiteral("output %1").arg(held.path));
    return true;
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
    // An output merged into keeps its controllers until it is saved.
    if (!package || m_rollBackFailed || m_heldPackages.contains(package.get()))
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
        const ProcessedPackage processed = processSelectedGraph(inputPath, outputPath, package);
        keepMergedOutput(processed, package, outputPath);
        return processed;
    } catch (...) {
        rollBackInput();
        throw;
    }
}

void Editor_Impl::savePackage(const ProcessedPackage& package, const QString& outputPath)
{
    // Saved once the last input merged into it is done.
    if (heldOutput(outputPath))
        return;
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
        // Merged into, the new graph takes no name that the output's own
        // references use for an item it does not have.
        QString identifier = graphName;
        if (flag(QStringLiteral("output-merge"))) {
            const QSet<QString>& referenced = namesReferencedIn(result);
            const PackageController::ObjectBox box(result.get());
            identifier = Ptv::MVXDataControl::DataTools::getUniqueIdentifier(box, graphName);
            for (int number = 1; referenced.contains(identifier); ++number)
                identifier = Ptv::MVXDataControl::DataTools::getUniqueIdentifier(
                    box, QStringLiteral("%1_%2").arg(graphName).arg(number));
        }
        m_outputGraph = PackageController::addGraph(PackageController::ObjectBox(result.get()), identifier,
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

/// The text attributes of the branch that hold object URLs, the ones the
/// output's dependencies follow: the path of a graph instance, the call of
/// a function instance, the resource-path parameter of a node (a bitmap,
/// vector image, mask or font, the bitmap of a graph input). Each names an
/// item of another package ("pkg:///item?dependency=uid") or of its own,
/// with its package's uid or without ("pkg:///item", the form packages hold
/// for their own items). Any other text (a description, a label, a text
/// node's text) is plain text, whatever it reads like.
std::vector<Ptv::Data::Attribute<std::string>*> objectUrlAttributes(Ptv::Data::BaseObject* branch)
{
    using Ptv::MVXDataControl::Behavior::RetrieveFunctionInstanceDependency;
    std::vector<Ptv::Data::Attribute<std::string>*> found;
    Ptv::Data::BranchWalk::preOrder(branch, [&found](Ptv::Data::BaseObject* object) {
        if (object->isAttribute())
            return false;
        Ptv::Data::Attribute<std::string>* url = nullptr;
        if (auto* instance = dynamic_cast<Ptv::MVXData::Content::CompInstance*>(object)) {
            url = &instance->path;
        } else if (auto* node = dynamic_cast<Ptv::MVXData::Content::CompNode*>(object)) {
            if (Ptv::MVXData::Content::Parameter* parameter = Ptv::MVXDataControl::findResourcePathParameter(*node))
                url = dynamic_cast<Ptv::MVXData::Content::ConstantValueString*>(parameter->paramValue.child());
        } else if (auto* function = dynamic_cast<Ptv::MVXData::Content::FuncNode*>(object)) {
            const auto description = RetrieveFunctionInstanceDependency::getFunctionDescription(function);
            if (description && description->kind == Ptv::MVXData::Desc::FUNCTION_INSTANCE)
                url = RetrieveFunctionInstanceDependency::callUrlOf(*function);
        }
        if (url && Ptv::MVXDataControl::UrlTools::isValidUrl(QString::fromStdString(url->value())))
            found.push_back(url);
        return true;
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
    // The output is the input itself: the edited package is saved as it is
    // (or, held for a later save, keeps its edits until then).
    const PackageBox held = heldOutput(outputPath);
    if (held ? held.get() == input.get() : Ptv::MVXDataControl::isSamePackageFile(outputPath, m_currentInputPath))
        return input;
    // A missing output is the first input's edited package: the later
    // inputs merge into it in memory, and it is written once after them.
    if (!held && !outputStands(outputPath))
        return makeOutputBase(input, outputPath);

    Ptv::MVXDataControl::PackagesListManager& packagesList = *services()->packagesList();
    const QString name = QString::fromStdString(edited->identifier.value());
    const std::uint32_t inputUid = packagesList.getPackageUid(input);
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
    QString copyError;
    if (!Ptv::MVXDataControl::DataTools::cloneThroughXml(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(edited.get()),
                                                         *copy, &copyError))
        throw refused(QStringLiteral("it could not be copied (%1)").arg(copyError));

    // What the copy names in its own package, with the package's uid or
    // without any (which, in the output, would name the output's item of
    // that name or nothing): the graph itself stays the copy, a resource is
    // copied along (the bitmap or file it reads is read from the output
    // then), and any other item (a graph it instances, a function), or a
    // name that names nothing there, is read from the input package, on
    // which the output then depends.
    struct Renamed
    {
        Ptv::Data::Attribute<std::string>* attribute;
        const Ptv::Data::BaseObject* item;
        QString url;
    };
    std::vector<Renamed> renamed;
    std::vector<const Ptv::Data::BaseObject*> resources;
    QSet<const Ptv::Data::BaseObject*> resourcesTaken;
    QSet<std::uint32_t> referred;
    QSet<std::uint32_t> selfUids;
    for (const Ptv::MVXData::Content::Dependency* dependency : input->dependencies.items()) {
        if (dependency->filename.value() == Ptv::MVXData::Content::Dependency::selfFileName()
            && dependency->uid.value() != inputUid)
            selfUids.insert(dependency->uid.value());
    }
    for (Ptv::Data::Attribute<std::string>* attribute : objectUrlAttributes(copy.get())) {
        QString url = Ptv::Core::PathNames::text(attribute->value());
        // Named through the input's dependency on itself, left as read when
        // the dependencies are not loaded: the input package too.
        const bool ownPackage = !Ptv::MVXDataControl::UrlTools::hasDependencyQuery(url)
                                || selfUids.contains(Ptv::MVXDataControl::UrlTools::getDependencyUid(url));
        if (ownPackage && !Ptv::MVXDataControl::UrlTools::setDependencyUid(url, inputUid))
            continue;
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
            if (!resourcesTaken.contains(item)) {
                resourcesTaken.insert(item);
                resources.push_back(item);
            }
        } else {
            referred.insert(uid);
            // Named with the input package from now on: the copy, outside
            // the tree, is changed without history.
            if (ownPackage)
                attribute->setValueNoHistory(Ptv::Core::PathNames::bytes(url));
        }
    }
    // A package the copy refers to must be the one the input names: without
    // the input's dependencies loaded (`no-dependency`) the output would
    // name whatever package of its own bears the uid, or none.
    const bool dependenciesLoaded = !flag(QStringLiteral("no-dependency"));
    for (const std::uint32_t uid : referred) {
        if (uid == inputUid || (dependenciesLoaded && packagesList.findPackageByUid(uid)))
            continue;
        QString package = QString::number(uid);
        for (const Ptv::MVXData::Content::Dependency* dependency : input->dependencies.items()) {
            if (dependency->uid.value() == uid)
                package = Ptv::Core::PathNames::text(dependency->filename.value());
        }
        throw refused(QStringLiteral("it refers to package %1, which this run has not loaded%2")
                          .arg(package, dependenciesLoaded ? QString() : QStringLiteral(" (--no-dependency)")));
    }
    std::vector<std::unique_ptr<Ptv::MVXData::Content::Resource>> resourceCopies;
    for (const Ptv::Data::BaseObject* resource : resources) {
        auto resourceCopy = std::make_unique<Ptv::MVXData::Content::Resource>();
        if (!Ptv::MVXDataControl::DataTools::cloneThroughXml(
                Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(const_cast<Ptv::Data::BaseObject*>(resource)),
                *resourceCopy, &copyError))
            throw refused(QStringLiteral("its resource \"%1\" could not be copied (%2)")
                              .arg(QString::fromStdString(
                                       static_cast<const Ptv::MVXData::Content::Resource*>(resource)->identifier.value()),
                                   copyError));
        resourceCopies.push_back(std::move(resourceCopy));
    }

    // The copies are made: the input's own edits are undone now, and what
    // follows (the output read, the copies put in) is what the output keeps
    // of this input until it is saved.
    rollBackInput();
    if (m_rollBackFailed)
        throw refused(QStringLiteral("the edits of its input could not be undone"));
    m_journal = std::make_unique<EditJournal>(Ptv::Core::ComponentsTable::getComponent<Ptv::Core::ICommandManager>());
    const PackageBox merged = prepareOutputPackage(input, name, outputPath);
    const std::uint32_t outputUid = packagesList.getPackageUid(merged);
    refuseDependencyCycle(name, referred, merged, outputPath);

    // Each item takes a uid and an identifier free in the output, the ones
    // chosen before it included, asked for before the edit opens: the
    // output's indexes answer then, where an open edit walks the package.
    Ptv::MVXData::Content::Package* target = merged.get();
    // Nor a name that the output's own references use for an item it does
    // not have: they would come to name the copy.
    const QSet<QString>& referencedNames = namesReferencedIn(merged);
    QSet<std::uint32_t> uids;
    QSet<QString> identifiersTaken;
    const auto place = [&](Ptv::MVXData::Content::ContentObjectBase& item) {
        std::uint32_t uid = Ptv::MVXDataControl::DataTools::generatePackageUid(&target->content);
        while (uids.contains(uid))
            uid = Ptv::MVXDataControl::DataTools::generatePackageUid(&target->content);
        uids.insert(uid);
        item.uid.setValueNoHistory(uid);
        const PackageController::ObjectBox box(target);
        QString identifier =
            Ptv::MVXDataControl::DataTools::getUniqueIdentifier(box, QString::fromStdString(item.identifier.value()));
        for (int number = 1; identifiersTaken.contains(identifier) || referencedNames.contains(identifier); ++number)
            identifier = Ptv::MVXDataControl::DataTools::getUniqueIdentifier(
                box, QStringLiteral("%1_%2").arg(QString::fromStdString(item.identifier.value())).arg(number));
        identifiersTaken.insert(identifier);
        item.identifier.setValueNoHistory(identifier.toStdString());
        return identifier;
    };
    QHash<const Ptv::Data::BaseObject*, QString> identifiers;
    identifiers.insert(edited.get(), place(*copy));
    for (std::size_t i = 0; i < resourceCopies.size(); ++i)
        identifiers.insert(resources[i], place(*resourceCopies[i]));
    // The copies lie outside the tree: they name their new items before
    // they are put in.
    for (const Renamed& reference : renamed)
        reference.attribute->setValueNoHistory(
            renamedItemUrl(reference.url, identifiers.value(reference.item), outputUid).toStdString());

    const bool added = Ptv::MVXDataControl::GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            target->content.pushBack(context, copy.release());
            for (std::unique_ptr<Ptv::MVXData::Content::Resource>& resource : resourceCopies)
                target->content.pushBack(context, resource.release());
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::PackageController", "Add Graph"));
    if (!added)
        throw refused(QStringLiteral("the output did not take it"));
    return merged;
}

Editor_Impl::PackageBox Editor_Impl::makeOutputBase(const PackageBox& input, const QString& outputPath)
{
    Ptv::MVXDataControl::PackagesListManager& packagesList = *services()->packagesList();
    auto copy = std::make_unique<Ptv::MVXData::Content::Package>();
    QString copyError;
    if (!Ptv::MVXDataControl::DataTools::cloneThroughXml(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(input.get()),
                                                         *copy, &copyError))
        throw KestruneSingleProcessingError(
            QStringLiteral("The edited package could not be copied to become output \"%1\" (%2); nothing is written "
                           "there.")
                .arg(outputPath, copyError));
    // The copy holds the input's result: the input's own edits are undone,
    // and the output starts from the copy with nothing of its own to undo.
    rollBackInput();
    if (m_rollBackFailed)
        throw KestruneSingleProcessingError(
            QStringLiteral("The edits of input %1 could not be undone; output \"%2\" is not made of it.")
                .arg(m_currentInputPath, outputPath));
    m_journal = std::make_unique<EditJournal>(Ptv::Core::ComponentsTable::getComponent<Ptv::Core::ICommandManager>());
    // Registered as the output file is loaded once written: under the
    // output's path, with a uid of its own, its dependency on itself (and
    // the URLs naming its items through it) following that uid, so that
    // nothing in it names the input package where it named itself.
    // The registration owns the copy from here: it deletes one it does not
    // take.
    Ptv::MVXDataControl::PackageToLoad record;
    record.path = outputPath;
    record.package = PackageBox(copy.release());
    Ptv::MVXDataControl::PackageToLoadList records{record};
    records += packagesList.repairDependencies(record);
    bool registered = false;
    for (const PackageBox& package : packagesList.registerPackages(records))
        registered = registered || package.get() == record.package.get();
    if (!registered)
        throw KestruneSingleProcessingError(
            QStringLiteral("The edited package could not become output \"%1\"; nothing is written there.")
                .arg(outputPath));
    m_madeOutput = record.package.get();
    return record.package;
}

const QSet<QString>& Editor_Impl::namesReferencedIn(const PackageBox& output)
{
    const auto known = m_namesReferenced.constFind(output.get());
    if (known != m_namesReferenced.cend())
        return known.value();
    // Once per output: what later merges put in names existing items.
    Ptv::MVXDataControl::PackagesListManager& packagesList = *services()->packagesList();
    QSet<std::uint32_t> own{packagesList.getPackageUid(output)};
    for (const Ptv::MVXData::Content::Dependency* dependency : output->dependencies.items()) {
        if (dependency->filename.value() == Ptv::MVXData::Content::Dependency::selfFileName())
            own.insert(dependency->uid.value());
    }
    QSet<QString> names;
    for (const Ptv::Data::Attribute<std::string>* attribute : objectUrlAttributes(output.get())) {
        const QString url = Ptv::Core::PathNames::text(attribute->value());
        if (Ptv::MVXDataControl::UrlTools::hasDependencyQuery(url)
            && !own.contains(Ptv::MVXDataControl::UrlTools::getDependencyUid(url)))
            continue;
        Ptv::MVXDataControl::UrlTools::ParsedUrl parsed;
        if (!Ptv::MVXDataControl::UrlTools::parseUrl(url, parsed) || parsed.empty())
            continue;
        QString path = parsed.back().path;
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        names.insert(path.section(QLatin1Char('/'), 0, 0));
    }
    return m_namesReferenced.insert(output.get(), names).value();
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
    // An earlier input of this run merged into it: it is held, unsaved.
    if (const PackageBox held = heldOutput(outputPath))
        return held;
    // The run holds the output's lock from before its first read (see
    // `outputUse`): no other run saves there until this one is done.
    if (flag(QStringLiteral("output-merge")) && outputStands(outputPath)) {
        // A file that is there but cannot be read is never replaced by a
        // package that lacks its content; nor is one put there once read.
        noteReadFile(outputPath);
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
