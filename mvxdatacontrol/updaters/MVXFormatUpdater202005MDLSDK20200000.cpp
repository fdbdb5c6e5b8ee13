#include "mvxdatacontrol/updaters/MVXFormatUpdater202005MDLSDK20200000.h"

#include <QHash>

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202003MDLSDK20200000.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202005 = "Ptv::MVXDataControl::MVXFormatUpdater202005MDLSDK20200000";

/// mdl::TN(T,...,T).c(TN) -> mdl::TN.c(TN) for the four base types, the
/// sizes 2 to 4 and their components (36 rows).
const QHash<QString, QString>& vectorComponentRenames()
{
    static const QHash<QString, QString> renames = [] {
        QHash<QString, QString> table;
        const QStringList components[] = {{QStringLiteral("x"), QStringLiteral("y")},
                                          {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
                                          {QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y"),
                                           QStringLiteral("z")}};
        for (const char* base : {"bool", "double", "float", "int"}) {
            const QString type = QLatin1String(base);
            for (int size = 2; size <= 4; ++size) {
                const QString vector = type + QString::number(size);
                QStringList arguments;
                for (int i = 0; i < size; ++i)
                    arguments.append(type);
                for (const QString& component : components[size - 2]) {
                    table.insert(QStringLiteral("mdl::%1(%2).%3(%1)").arg(vector, arguments.join(QLatin1Char(',')),
                                                                          component),
                                 QStringLiteral("mdl::%1.%2(%1)").arg(vector, component));
                }
            }
        }
        return table;
    }();
    return renames;
}

} // namespace

MVXFormatUpdater202005MDLSDK20200000::MVXFormatUpdater202005MDLSDK20200000(
    const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202005, "Zel::Core::MVXFormatUpdater202005MDLSDK20200000",
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202005MDLSDK20200000",
                                          "Upgrade function definition to comply with MDL SDK 2020.0.0 (Part 2)"),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202005MDLSDK20200000",
                                          "Upgrade function definition to comply with MDL SDK 2020.0.0 (Part 2)")},
                       0)
{
}

bool MVXFormatUpdater202005MDLSDK20200000::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                  Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202005, true);
    settings.summary = translate(context202005, "successfully migrated");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return renameVectorComponentFunctions(document);
                                      });
}

bool MVXFormatUpdater202005MDLSDK20200000::renameVectorComponentFunctions(UpdaterDocument& document)
{
    const QHash<QString, QString>& renames = vectorComponentRenames();
    bool changed = false;
    for (const UpdaterElement& instance :
         document.elementsByTagName(QStringLiteral("mdl_node_implementation_mdl_instance"))) {
        const auto found = renames.constFind(FormatUpdaterDom::getChildValue(instance, QStringLiteral("mdl_path")));
        if (found == renames.cend())
            continue;
        MVXFormatUpdater202003MDLSDK20200000::setMdlPath(instance, found.value());
        changed = true;
    }
    return changed;
}

} // namespace Ptv::MVXDataControl
