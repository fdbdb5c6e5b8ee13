/*
 * Renames the output binding "diffuse" to "basecolor" on graph instances that come from the
 * library's PBR folder. updatePackage runs a visitor over the package; for each instance the
 * visitor turns the uid in its path into the dependency's file name and checks that name before it
 * touches the bindings. The visitor's counter ends up in one report line.
 */
#include "mvxdatacontrol/updaters/PackageUpdaterDiffuseToBaseColor.h"

#include <QCoreApplication>

#include "core/Msg.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/DataVisitor.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"

/// Renames the "diffuse" bindings of instances of library PBR graphs and
/// counts those instances.
class PackageVisitor_DiffuseToBaseColor : public Ptv::MVXData::DataVisitor
{
public:
    using DataVisitor::DataVisitor;
    int changed = 0;

protected:
    void visitCompInstance(Ptv::MVXData::Content::CompInstance* instance) override
    {
        const unsigned uid = Ptv::MVXDataControl::UrlTools::getDependencyUid(QString::fromStdString(instance->path.value()));
        // A path that names no dependency gives uid 0, and there is then no file name to test.
        if (uid == 0)
            return;
        const QString fileName = getDependencyFileName(uid);
        if (fileName.isEmpty() || !fileName.startsWith(QLatin1String("mvx://materials/pbr/")))
            return;
        // The loop does not stop at the first match, so repeated "diffuse" bindings are all
        // renamed.
        for (Ptv::MVXData::Content::OutputBridging* binding : instance->outputBridgings.items()) {
            if (binding->identifier.value() == "diffuse")
                binding->identifier.setValueNoHistory("basecolor");
        }
        ++changed;
    }
};

namespace Ptv::MVXDataControl {

namespace {

// Context for the translated texts. The macros below repeat it as a literal because lupdate reads
// it from the source text.
const char* const contextDiffuseToBaseColor = "Ptv::MVXDataControl::PackageUpdaterDiffuseToBaseColor";

} // namespace

PackageUpdaterDiffuseToBaseColor::PackageUpdaterDiffuseToBaseColor(const Ptv::Core::Extensions::DataVersion& version,
                                                                   quint8 options)
    : PackageUpdater(version, options, true,
                     {contextDiffuseToBaseColor,
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdaterDiffuseToBaseColor", "Diffuse To BaseColor"),
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdaterDiffuseToBaseColor",
                                        "Rename node instance connector 'diffuse' to 'basecolor' for PBR graphs of "
                                        "the library")},
                     NoConfirmation | NoTrace, BeforeUrlConversion)
{
}

bool PackageUpdaterDiffuseToBaseColor::updatePackage(Ptv::MVXData::Content::Package* package, const QString&,
                                                     const QSharedPointer<Ptv::Core::Msg>& report) const
{
    if (!package)
        return false;
    PackageVisitor_DiffuseToBaseColor visitor(package, report);
    visitor.visitPackage();
    if (report && visitor.changed > 0)
        report->addChild(translated("Node Instance changed: ") + QString::number(visitor.changed),
                         Ptv::Core::Msg::Info);
    return true;
}

} // namespace Ptv::MVXDataControl
