/*
 * Replaces a two-string sampler usage annotation by the standard MDL one, which takes a single
 * string. Annotations are found by their full path and changed in place: first the path, then the
 * operands, of which one is renamed and one removed. Operand problems are written to the log and
 * do not stop the search, so an annotation that lacks an operand still counts as found.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater201806MDL14AnnoUsage.h"

#include "core/Log.h"
#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/FormatUpdaterTables.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context201806 = "Ptv::MVXDataControl::MVXFormatUpdater201806MDL14AnnoUsage";
// Includes the signature and is compared as a whole. A migrated annotation carries another path
// and does not match again.
const QString samplerUsagePath = QStringLiteral("mdl::ptv::base::annotations::sampler_usage(string,string)");

} // namespace

MVXFormatUpdater201806MDL14AnnoUsage::MVXFormatUpdater201806MDL14AnnoUsage(
    const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(
        version, {}, options, true,
        {context201806, "Zel::Core::MVXFormatUpdater201806MDL14AnnoUsage",
         QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201806MDL14AnnoUsage",
                           "Migrate `mdl::ptv::base::annotations::sampler_usage` from Pentavo specific annotations "
                           "to MDL 1.4 standard one."),
         QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater201806MDL14AnnoUsage",
                           "Migrate `mdl::ptv::base::annotations::sampler_usage(string,string)` < MDL 1.4 -> "
                           "`mdl::anno::usage(string)` (MDL 1.4).")},
        0)
{
}

bool MVXFormatUpdater201806MDL14AnnoUsage::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                  Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context201806, true);
    settings.summary = exportOptionsChanged(context201806);
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return migrateSamplerUsageAnnotations(document);
                                      });
}

bool MVXFormatUpdater201806MDL14AnnoUsage::migrateSamplerUsageAnnotations(UpdaterDocument& document)
{
    bool found = false;
    for (const UpdaterElement& annotation : document.elementsByTagName(QStringLiteral("mdl_annotation"))) {
        if (FormatUpdaterDom::getChildValue(annotation, QStringLiteral("mdl_path")) != samplerUsagePath)
            continue;
        migrateSamplerUsageAnnotation(annotation);
        found = true;
    }
    return found;
}

// An annotation with the operands "name" and "label" ends up with the single operand "hint", which
// keeps the value that "name" had. Operands with other names stay as they are.
void MVXFormatUpdater201806MDL14AnnoUsage::migrateSamplerUsageAnnotation(const UpdaterElement& annotation)
{
    setValueAttribute(annotation.firstChildElement(QStringLiteral("mdl_path")),
                      QStringLiteral("mdl::anno::usage(string)"));
    UpdaterElement operands = annotation.firstChildElement(QStringLiteral("mdl_operands"));
    bool hintSet = false;
    bool labelRemoved = false;
    UpdaterElement next;
    for (UpdaterElement operand = operands.firstChildElement(); !operand.isNull(); operand = next) {
        // Fetched before the operand may be removed, since a removed element no longer leads to
        // its former siblings.
        next = operand.nextSiblingElement();
        // Two things are called "name" here: the child element that holds an operand's name, and
        // the operand whose name is "name". The text of the first is changed; the operand's value
        // is not touched.
        const UpdaterElement name = operand.firstChildElement(QStringLiteral("name"));
        const QString text = FormatUpdaterDom::getValue(name);
        if (text == QLatin1String("name")) {
            setValueAttribute(name, QStringLiteral("hint"));
            hintSet = true;
        } else if (text == QLatin1String("label")) {
            if (!operands.removeChild(operand)) {
                Ptv::Core::Log::error(FormatUpdaterTables::mdlLogCategory(),
                                      QStringLiteral("Failed to remove operands 'label' from ") + samplerUsagePath);
                // Ends the work on this annotation, without the checks for missing operands below.
                // The new path and a "hint" already set remain.
                return;
            }
            labelRemoved = true;
        }
    }
    // At most one message is written per annotation: when "name" is missing, a missing "label" is
    // not mentioned.
    if (!hintSet) {
        Ptv::Core::Log::error(FormatUpdaterTables::mdlLogCategory(),
                              samplerUsagePath + QStringLiteral(" annotation does not have a operand named 'name'"));
    } else if (!labelRemoved) {
        Ptv::Core::Log::error(FormatUpdaterTables::mdlLogCategory(),
                              samplerUsagePath + QStringLiteral(" annotation does not have a operand named 'label'"));
    }
}

} // namespace Ptv::MVXDataControl
