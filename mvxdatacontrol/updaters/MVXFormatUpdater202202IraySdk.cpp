/*
 * Rewrites MDL function signatures stored in a package's attributes to the forms used by MDL SDK
 * 2021.1. A table built on first use pairs each new signature with the old one, and most new ones
 * are derived by inserting text into the old. update() prepares the message settings and gives
 * runDomUpdate a callback, which passes the document to upgradeSignatures(); that applies the
 * table from the document element down and reports whether a value was replaced. The table is
 * shared by later calls and stays unchanged once built.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater202202IraySdk.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

// The same text is repeated as a literal in each QT_TRANSLATE_NOOP below, because lupdate scans
// the source and needs a literal there. Change them together, or the marked texts end up under a
// different context from the one used for the lookup.
const char* const context202202 = "Ptv::MVXDataControl::MVXFormatUpdater202202IraySdk";

/// The signature with the text inserted before its parameter list.
QString beforeParameters(const QString& signature, const QString& text)
{
    // Takes the first opening parenthesis, so the text lands at the end of the function name:
    // "mdl::df::tint(color,edf)" with "$1.6" becomes "mdl::df::tint$1.6(color,edf)". The signature
    // must contain a parenthesis, as indexOf answers -1 without one.
    QString result = signature;
    return result.insert(result.indexOf(QLatin1Char('(')), text);
}

/// The signature with the text added before its closing parenthesis.
QString beforeClosing(const QString& signature, const QString& text)
{
    // Takes the last closing parenthesis, so the text extends the parameter list and has to bring
    // its own leading comma: "(texture_2d,int2)" with ",float" becomes "(texture_2d,int2,float)".
    QString result = signature;
    return result.insert(result.lastIndexOf(QLatin1Char(')')), text);
}

/// The 73 renames of MDL SDK 2021.1.
const FormatUpdaterDom::AttributeValueRenames& sdk2021Renames()
{
    // The lambda runs once, on the first call, and C++ makes this initialisation thread-safe.
    // Later calls get a reference to the same table.
    static const FormatUpdaterDom::AttributeValueRenames renames = [] {
        // Each pair holds the new signature first and the old one second; a swapped pair would
        // turn the rename around. No new signature is also listed as an old one, so the order of
        // the entries does not matter and a replaced value matches no further entry.
        FormatUpdaterDom::AttributeValueRenames table;
        // Parameter lists are written without spaces after the commas. Whole values are compared,
        // so one differing character is enough to leave a signature unreplaced.
        const QString lookup2d = QStringLiteral("(texture_2d,float2,::tex::wrap_mode,::tex::wrap_mode,float2,float2)");
        const QString lookup3d = QStringLiteral(
            "(texture_3d,float3,::tex::wrap_mode,::tex::wrap_mode,::tex::wrap_mode,float2,float2,float2)");
        const QStringList lookups = {QStringLiteral("lookup_float"), QStringLiteral("lookup_float2"),
                                     QStringLiteral("lookup_float3"), QStringLiteral("lookup_float4"),
                                     QStringLiteral("lookup_color")};
        const QStringList texels = {QStringLiteral("texel_float"), QStringLiteral("texel_float2"),
                                    QStringLiteral("texel_float3"), QStringLiteral("texel_float4"),
                                    QStringLiteral("texel_color")};
        // Texture functions shared by "::std" (versioned) and "::tex" (one
        // more parameter).
        const auto textureFunctions = [&](const QString& module) {
            // Gives 25 signatures per module: five size queries, then five lookups and five texel
            // reads for each of the 2D and 3D textures. The module text must end in "::", since
            // the function name is joined straight onto it.
            QStringList list = {module + QStringLiteral("width(texture_2d,int2)"),
                                module + QStringLiteral("height(texture_2d,int2)"),
                                module + QStringLiteral("width(texture_3d)"), module + QStringLiteral("height(texture_3d)"),
                                module + QStringLiteral("depth(texture_3d)")};
            for (const QString& name : lookups)
                list.append(module + name + lookup2d);
            for (const QString& name : lookups)
                list.append(module + name + lookup3d);
            for (const QString& name : texels)
                list.append(module + name + QStringLiteral("(texture_2d,int2,int2)"));
            for (const QString& name : texels)
                list.append(module + name + QStringLiteral("(texture_3d,int3)"));
            return list;
        };

        // These 7 and the 25 of "mdl::std::" make 32 entries. Their parameters stay the same and
        // only the name gets a version suffix.
        QStringList versioned = {QStringLiteral("mdl::texture_3d(string,::tex::gamma_mode)"),
                                 QStringLiteral("mdl::texture_2d(string,::tex::gamma_mode)"),
                                 QStringLiteral("mdl::material_volume(vdf,color,color)"),
                                 QStringLiteral("mdl::df::sheen_bsdf(float,color,color,string)"),
                                 QStringLiteral("mdl::std::sheen_bsdf(float,color,color,string)"),
                                 QStringLiteral("mdl::df::tint(color,edf)"),
                                 QStringLiteral("mdl::std::tint(color,edf)")};
        versioned += textureFunctions(QStringLiteral("mdl::std::"));
        for (const QString& old : std::as_const(versioned))
            table.append({beforeParameters(old, QStringLiteral("$1.6")), old});

        // These 6 and the 25 of "mdl::tex::" make 31 entries. Here the name stays the same and one
        // float is added at the end of the parameters.
        QStringList extended = {QStringLiteral("mdl::base::texel_average(texture_2d,int2)"),
                                QStringLiteral("mdl::base::texel_alpha(texture_2d,int2)"),
                                QStringLiteral("mdl::base::texel_luminance(texture_2d,int2)"),
                                QStringLiteral("mdl::base::texel_maximum(texture_2d,int2)"),
                                QStringLiteral("mdl::base::texel_lookup(texture_2d,int2,::base::mono_mode)"),
                                QStringLiteral("mdl::base::interpolate_texspace_l(texture_2d,float4,int4,::base::mono_mode)")};
        extended += textureFunctions(QStringLiteral("mdl::tex::"));
        for (const QString& old : std::as_const(extended))
            table.append({beforeClosing(old, QStringLiteral(",float")), old});

        // Written out in full because the additional float3 sits ahead of the two bools, where
        // beforeClosing cannot put it.
        table.append({QStringLiteral("mdl::base::compute_cylindric_transform(float4x4,float3,float3,float3,bool,bool)"),
                      QStringLiteral("mdl::base::compute_cylindric_transform(float4x4,float3,float3,bool,bool)")});
        table.append({QStringLiteral("mdl::base::compute_cubic_transform(float4x4,float3,float3,float3)"),
                      QStringLiteral("mdl::base::compute_cubic_transform(float4x4,float3,float3)")});
        const QString fileTexture = QStringLiteral(
            "mdl::base::file_texture(texture_2d,color,color,::base::mono_mode,::base::texture_coordinate_info,float2,"
            "float2,::tex::wrap_mode,::tex::wrap_mode,bool)");
        // Four parameters are added at the end, taking the list from 10 to 14.
        table.append({beforeClosing(fileTexture, QStringLiteral(",float,int2,::tex::wrap_mode,float")), fileTexture});
        const QString bumpTexture = QStringLiteral(
            "mdl::base::file_bump_texture(texture_2d,float,::base::mono_mode,::base::texture_coordinate_info,float2,"
            "float2,::tex::wrap_mode,::tex::wrap_mode,float3,bool)");
        // Unlike the other two texture functions, this one also gains a bool ahead of the four
        // shared additions, so its list grows from 10 to 15.
        table.append(
            {beforeClosing(bumpTexture, QStringLiteral(",bool,float,int2,::tex::wrap_mode,float")), bumpTexture});
        const QString normalTexture = QStringLiteral(
            "mdl::base::tangent_space_normal_texture(texture_2d,float,bool,bool,::base::texture_coordinate_info,float2,"
            "float2,::tex::wrap_mode,::tex::wrap_mode,bool,float,float)");
        table.append(
            {beforeClosing(normalTexture, QStringLiteral(",float,int2,::tex::wrap_mode,float")), normalTexture});

        // These five functions change module and get a version suffix, while the parameter list is
        // the same on both sides: "mdl::nvidia::df::simple_glossy_bsdf" becomes
        // "mdl::std::simple_glossy_bsdf$1.5". They complete the count: 32 + 31 + 2 + 3 + 5 = 73.
        const QString moved = QStringLiteral("(float,float,color,float3,::df::scatter_mode,string)");
        for (const char* name : {"microfacet_beckmann_smith_bsdf", "microfacet_ggx_smith_bsdf",
                                 "microfacet_beckmann_vcavities_bsdf", "microfacet_ggx_vcavities_bsdf",
                                 "simple_glossy_bsdf"}) {
            table.append({QStringLiteral("mdl::std::") + QLatin1String(name) + QStringLiteral("$1.5") + moved,
                          QStringLiteral("mdl::nvidia::df::") + QLatin1String(name) + moved});
        }
        return table;
    }();
    return renames;
}

} // namespace

MVXFormatUpdater202202IraySdk::MVXFormatUpdater202202IraySdk(const Ptv::Core::Extensions::DataVersion& version,
                                                             quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202202, "Zel::Core::MVXFormatUpdater202202IraySdk",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202202IraySdk",
                                          "Upgrade function definition to comply with MDL SDK 2021.1."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202202IraySdk",
                                          "Upgrade function definition to comply with MDL SDK 2021.1.")},
                       0)
{
}

bool MVXFormatUpdater202202IraySdk::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                           Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202202, false);
    settings.summary = translate(context202202, "successfully migrated");
    // The callback ignores the message section, as this step has nothing to tell beyond the
    // summary. Its result says whether the document changed.
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return upgradeSignatures(document);
                                      });
}

bool MVXFormatUpdater202202IraySdk::upgradeSignatures(UpdaterDocument& document)
{
    return FormatUpdaterDom::replaceAttributeValues(document.documentElement(), sdk2021Renames());
}

} // namespace Ptv::MVXDataControl
