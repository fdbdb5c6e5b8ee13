/*
 * Deletes the Vessium model graphs from a package together with the "structure" feature option,
 * and tells the user which graphs were dropped. update() passes runDomUpdate a callback that calls
 * removeStructureGraphs() and, if the document changed, turns the collected identifiers into a
 * warning with one child line per graph. The removal works in two phases: matching graphs are
 * gathered first and detached afterwards, then the feature options are cleaned up independently of
 * whether a graph was found.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater202302RemoveStructureGraphs.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202302 = "Ptv::MVXDataControl::MVXFormatUpdater202302RemoveStructureGraphs";

} // namespace

MVXFormatUpdater202302RemoveStructureGraphs::MVXFormatUpdater202302RemoveStructureGraphs(
    const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202302, nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202302RemoveStructureGraphs",
                                          "Remove all the Vessium model graphs"),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202302RemoveStructureGraphs",
                                          "Will remove all the Vessium model graphs in the file and the "
                                          "featureVersions option related to 'structure'")},
                       0)
{
}

bool MVXFormatUpdater202302RemoveStructureGraphs::update(QIODevice* device,
                                                         const QSharedPointer<Ptv::Core::Msg>& report,
                                                         Ptv::Core::ProgressCB* progress) const
{
    // The warning replaces the success line; it is added before the write.
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202302, false);
    return UpdaterTools::runDomUpdate(
        device, report, progress, settings,
        [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>& section) {
            // Filled by removeStructureGraphs() and read only for the warning. With no change the
            // callback returns at once and adds no message.
            QStringList removed;
            if (!removeStructureGraphs(document, removed))
                return false;
            // The section may be null. The removal has been done by then and still counts as a
            // change; only the warning is left out.
            if (section) {
                const QSharedPointer<Ptv::Core::Msg> warning = section->addChild(
                    translate(context202302, "WARNING: The following Vessium model graphs have been removed:"),
                    Ptv::Core::Msg::Warning);
                for (const QString& identifier : std::as_const(removed))
                    warning->addChild(QStringLiteral("   '%1'").arg(identifier), Ptv::Core::Msg::Warning);
            }
            return true;
        });
}

bool MVXFormatUpdater202302RemoveStructureGraphs::removeStructureGraphs(UpdaterDocument& document,
                                                                        QStringList& removed)
{
    bool changed = false;
    // Gathered before anything is detached, so the search does not run over a tree that is being
    // altered.
    QList<UpdaterElement> graphs;
    for (const UpdaterElement& graph : document.elementsByTagName(QStringLiteral("mdl_graph"))) {
        if (!FormatUpdaterDom::getChildElement(graph, {QStringLiteral("mdl_graph_implementation"),
                                                       QStringLiteral("structure_graph_implementation")})
                 .isNull())
            graphs.append(graph);
    }
    // Runs from the last graph to the first, so graphs A, B, C are reported as C, B, A. The index
    // is signed: an empty list starts at -1 and skips the loop, and the test i >= 0 can become
    // false.
    for (qsizetype i = graphs.size() - 1; i >= 0; --i) {
        UpdaterElement graph = graphs.at(i);
        // Read before the graph is detached and outside the test below, so each gathered graph
        // appears in the report, including one that went along with its parent.
        removed.append(FormatUpdaterDom::getChildValue(graph, QStringLiteral("identifier")));
        // A model graph nested in a removed one has gone with it already.
        if (graph.isAttached())
            graph.parentElement().removeChild(graph);
        changed = true;
    }
    // Every "structure" option goes: one left behind would make the package
    // unreadable, since no feature updater knows that feature any more.
    for (const UpdaterElement& features : document.elementsByTagName(QStringLiteral("featureVersions"))) {
        // Only direct option children named "structure" are dropped; options of other features
        // stay. A package that has such an option but no model graph is therefore changed as well.
        for (const UpdaterElement& option : features.childElements(QStringLiteral("option"))) {
            if (FormatUpdaterDom::getChildValue(option, QStringLiteral("name")) == QLatin1String("structure")) {
                UpdaterElement(features).removeChild(option);
                changed = true;
            }
        }
    }
    return changed;
}

} // namespace Ptv::MVXDataControl
