#include "mvxdatacontrol/updaters/MVXFormatUpdater202102MDLPtvMaterials.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202102 = "Ptv::MVXDataControl::MVXFormatUpdater202102MDLPtvMaterials";

} // namespace

MVXFormatUpdater202102MDLPtvMaterials::MVXFormatUpdater202102MDLPtvMaterials(
    const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202102, "Zel::Core::MVXFormatUpdater202102MDLPtvMaterials",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202102MDLPtvMaterials",
                                          "Migrate MDL Ptv materials path to ::ptv::materials::fablon::*."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202102MDLPtvMaterials",
                                          "Consolidate all Vessium products MDL shaders by namespace Vessium Fablon "
                                          "ones inside ::ptv::materials::fablon modules.")},
                       0)
{
}

bool MVXFormatUpdater202102MDLPtvMaterials::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                   Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202102, false);
    settings.summary = translate(context202102, "The MDL material paths have been migrated successfully");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return migrateMaterialPaths(document);
                                      });
}

bool MVXFormatUpdater202102MDLPtvMaterials::migrateMaterialPaths(UpdaterDocument& document)
{
    const QString old = QStringLiteral("mdl::ptv::materials::");
    const QString fablon = QStringLiteral("mdl::ptv::materials::fablon::");
    const FormatUpdaterDom::AttributeValueRenames table = {
        {fablon + QStringLiteral("blinn::blinn"), old + QStringLiteral("blinn::blinn")},
        {fablon + QStringLiteral("lambert::lambert"), old + QStringLiteral("lambert::lambert")},
        {fablon + QStringLiteral("lights::diffuse_light"), old + QStringLiteral("lights::diffuse_light")},
        {fablon + QStringLiteral("pbr::physically_metallic_roughness"),
         old + QStringLiteral("physically_metallic_roughness::physically_metallic_roughness")},
        {fablon + QStringLiteral("pbr::physically_metallic_roughness_coated"),
         old + QStringLiteral("physically_metallic_roughness_coated::physically_metallic_roughness_coated")},
        {fablon + QStringLiteral("skin::physically_metallic_roughness_sss"),
         old + QStringLiteral("physically_metallic_roughness_sss::physically_metallic_roughness_sss")},
        {fablon + QStringLiteral("pbr::physically_specular_glossiness"),
         old + QStringLiteral("physically_specular_glossiness::physically_specular_glossiness")},
    };
    return FormatUpdaterDom::replaceAttributeValues(document.documentElement(), table);
}

} // namespace Ptv::MVXDataControl
