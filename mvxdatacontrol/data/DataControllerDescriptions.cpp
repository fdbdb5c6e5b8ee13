#include <QCoreApplication>
#include <QFileInfo>

#include "core/ComponentsTable.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/UVSetMaterialMapEntry.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/ObjectDescription.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/resources/GuiObjectController.h"
#include "mvxdatacontrol/resources/UVSetMaterialMapEntryController.h"

namespace Ptv::MVXDataControl {

namespace {

QString packageItemText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Packages", text);
}

ObjectDescription blankDescriptionToEmpty(ObjectDescription description)
{
    description.title = DataController::blankToEmpty(description.title);
    description.help = DataController::blankToEmpty(description.help);
    description.identifier = DataController::blankToEmpty(description.identifier);
    description.description = DataController::blankToEmpty(description.description);
    description.label = DataController::blankToEmpty(description.label);
    return description;
}

} // namespace

QString DataController::blankToEmpty(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\n'))
            return text;
    }
    return QString();
}

ObjectDescription DataController::getGraphDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>& graph)
{
    if (!graph)
        return {};
    ObjectDescription description;
    description.title = packageItemText("Graph");
    description.help = packageItemText("A Vessium must contain at least one Graph");
    description.identifier = QString::fromStdString(graph->identifier.value());
    description.description = QString::fromStdString(graph->attributes.description.value());
    description.label = QString::fromStdString(graph->attributes.label.value());
    return blankDescriptionToEmpty(description);
}

ObjectDescription DataController::getPackageDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>& package)
{
    if (!package)
        return {};
    ObjectDescription description;
    description.title = packageItemText("Package");
    description.help = packageItemText("<b>Package</b>. A Package can contain one or several graphs");
    if (const auto packagesList = Ptv::Core::ComponentsTable::getComponent<PackagesListManager>()) {
        const QString path = packagesList->getPackageFilePath(package);
        if (!path.isEmpty())
            description.identifier = QFileInfo(QFileInfo(path).absoluteFilePath()).fileName();
    }
    description.description = QString::fromStdString(package->desc.value());
    return blankDescriptionToEmpty(description);
}

ObjectDescription DataController::getGuiObjectDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GUIObject>& object)
{
    ObjectDescription description;
    description.title = GuiObjectController::getKindLabel(GuiObjectController::getKind(object));
    return description;
}

ObjectDescription DataController::getUVSetMaterialMapEntryDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMapEntry>& entry)
{
    if (!entry)
        return {};
    return UVSetMaterialMapEntryController(entry).getTooltip();
}

} // namespace Ptv::MVXDataControl
