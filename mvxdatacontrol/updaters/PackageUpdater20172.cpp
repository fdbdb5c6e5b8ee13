/*
 * Strips three cached parameters from the keys of curve nodes and reports how much changed. The
 * visitor walks the package and hands each curve filter to visitCurveFilter(), which goes through
 * its arrays (the curves) and their cells (the keys) and counts at all three levels.
 * updatePackage() reads the counters after the walk, so one visitor serves one run.
 */
#include "mvxdatacontrol/updaters/PackageUpdater20172.h"

#include "core/Msg.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/DataVisitor.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/ParamsArray.h"
#include "mvxdata/content/ParamsArrayCell.h"

namespace Ptv::MVXDataControl {

namespace {

/// Removes the cached parameters of the keys of every curve node.
class RemoveCurveDataVisitor : public Ptv::MVXData::DataVisitor
{
public:
    using DataVisitor::DataVisitor;
    // The counters start at zero through these initialisers, since the inherited constructors do
    // not set them. Each counts changed items, not visited ones.
    quint32 nodes = 0;
    quint32 curves = 0;
    quint32 keys = 0;

    bool removeCachedParameters(Ptv::MVXData::Content::ParamsArrayCell* cell)
    {
        bool removed = false;
        auto& parameters = cell->parameters;
        for (auto it = parameters.begin(); it != parameters.end();) {
            // The name is a reference into the parameter, so it must not be read once the
            // parameter has been erased below.
            const std::string& name = static_cast<Ptv::MVXData::Content::Parameter*>(*it)->name.value();
            if (name == "cachedPosition" || name == "cachedLeft" || name == "cachedRight") {
                // The loop goes on from the iterator that the erase returns; advancing it as well
                // would skip the parameter that follows.
                it = parameters.eraseNoHistory(it);
                removed = true;
            } else {
                ++it;
            }
        }
        // A key counts once however many of the three parameters it loses.
        if (removed)
            ++keys;
        return removed;
    }

protected:
    void visitCurveFilter(Ptv::MVXData::Content::CompFilter* filter) override
    {
        // The flags pass a change upwards: a node with two curves of three changed keys each adds
        // 6 to `keys`, 2 to `curves` and 1 to `nodes`.
        bool nodeChanged = false;
        for (Ptv::MVXData::Content::ParamsArray* array : filter->paramsArrays.items()) {
            bool curveChanged = false;
            for (Ptv::MVXData::Content::ParamsArrayCell* cell : array->paramsArrayCells.items()) {
                if (removeCachedParameters(cell))
                    curveChanged = true;
            }
            if (curveChanged) {
                ++curves;
                nodeChanged = true;
            }
        }
        if (nodeChanged)
            ++nodes;
    }
};

} // namespace

PackageUpdater20172::PackageUpdater20172(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : PackageUpdater(version, options, false,
                     {"Ptv::MVXDataControl::PackageUpdater20172",
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdater20172",
                                        "Remove unneeded data in curve nodes"),
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdater20172",
                                        "Remove the cachedPosition, cachedLeft and cachedRight attributes in the MVX")},
                     0, BeforeUrlConversion)
{
}

bool PackageUpdater20172::updatePackage(Ptv::MVXData::Content::Package* package, const QString&,
                                        const QSharedPointer<Ptv::Core::Msg>& report) const
{
    // A null package gives false here, which update() returns to its caller as it is.
    if (!package)
        return false;
    RemoveCurveDataVisitor visitor(package, report);
    visitor.visitPackage();
    // The report gets no line when no key changed; the arguments follow the order of the markers:
    // keys, curves, nodes.
    if (report && visitor.keys > 0)
        report->addChild(translated("%1 keys changed in %2 curves in %3 nodes")
                             .arg(visitor.keys)
                             .arg(visitor.curves)
                             .arg(visitor.nodes),
                         Ptv::Core::Msg::Info);
    return true;
}

} // namespace Ptv::MVXDataControl
