// The undoable edits of a resource's settings.

#include "mvxdatacontrol/resources/ResourceListener.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/StorableText.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::Data::ModificationContext;
using Ptv::MVXData::Content::Resource;

/// Runs one modification of the boxed resource named by the translated text.
/// The function works on the resource as it is when the modification runs;
/// a resource gone by then leaves nothing to change and the edit commits
/// empty.
template <typename Change>
void runResourceEdit(const ResourceListener::ResourceBox& resource, const char* text, Change change)
{
    const QSharedPointer<Ptv::Data::DataModifierAsync> modifier =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    if (!modifier)
        return;
    modifier->executeModification(
        [resource, change](ModificationContext& context) {
            if (Resource* target = resource.get())
                change(context, *target);
            return true;
        },
        QCoreApplication::translate("ResourceListener", text), QString());
}

} // namespace

void ResourceListener::relocate(const QString& path)
{
    const std::string utf8 = path.toStdString();
    // A path the package cannot store is refused before any step is made.
    if (!isStorableText(utf8))
        return;
    runResourceEdit(m_resource, "Relocate", [path, utf8](ModificationContext& context, Resource& resource) {
        switch (getSourceKindFromBox(ResourceBox(&resource))) {
        case NoSource:
            resource.format.setValue(context, QFileInfo(path).suffix().toStdString());
            resource.filepath.setValue(context, utf8);
            break;
        case LinkedFile:
            resource.source.childAs<Ptv::MVXData::Content::ExternalCopy>()->filename.setValue(context, utf8);
            break;
        case Embedded:
            break;
        }
    });
}

void ResourceListener::setColorSpace(const std::string& colorSpace)
{
    if (!isStorableText(colorSpace))
        return;
    runResourceEdit(m_resource, "modify color space", [colorSpace](ModificationContext& context, Resource& resource) {
        resource.colorSpace.setValue(context, colorSpace);
    });
}

void ResourceListener::setCookedFormat(std::uint32_t format)
{
    runResourceEdit(m_resource, "Modify cooked format", [format](ModificationContext& context, Resource& resource) {
        resource.cookedFormat.setValue(context, format);
    });
}

void ResourceListener::setCookedQuality(float quality)
{
    runResourceEdit(m_resource, "modify cooked quality", [quality](ModificationContext& context, Resource& resource) {
        resource.cookedQuality.setValue(context, Ptv::Data::Vec<float, 1>(quality));
    });
}

void ResourceListener::setPremultipliedAlpha(bool premultiplied)
{
    runResourceEdit(m_resource, "modify alpha premult",
                    [premultiplied](ModificationContext& context, Resource& resource) {
                        resource.premultipliedAlpha.setValue(context, premultiplied);
                    });
}

} // namespace Ptv::MVXDataControl
