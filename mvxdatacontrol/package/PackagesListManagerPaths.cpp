// The object URLs stored in the loaded packages that name items by path:
// those below a path, and their rewriting when an identifier on the path
// changes.
#include "mvxdatacontrol/package/PackagesListManager.h"

#include <functional>

#include <QSet>

#include "data/Attribute.h"
#include "data/BranchWalk.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackageListener.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::PackagesList;

namespace {

/// Whether the attribute may hold an object URL that names items by path.
Ptv::Data::Attribute<std::string>* examinedAttribute(Ptv::Data::BaseObject* object)
{
    if (!object->isAttribute())
        return nullptr;
    const Ptv::Data::XmlName& name = object->xmlName();
    // Three names are admitted whatever their mask; any other attribute needs the bit of value 2
    // in its converter mask, so a mask of 6 passes and a mask of 5 does not.
    if (name.name != QLatin1String("path") && name.name != QLatin1String("constantValueString")
        && name.name != QLatin1String("value") && (name.converterMask & 2) == 0)
        return nullptr;
    // The name does not settle the type: an admitted attribute that holds something other than a
    // std::string gives null here, and the walk passes over it.
    return dynamic_cast<Ptv::Data::Attribute<std::string>*>(object);
}

/// Visits the object and everything below it, depth first, passing over the
/// packages whose listener is not active.
void walkAttributes(Ptv::Data::BaseObject* object, const std::function<void(Ptv::Data::Attribute<std::string>&)>& visit)
{
    Ptv::Data::BranchWalk::preOrder(object, [&visit](Ptv::Data::BaseObject* visited) {
        if (auto* package = dynamic_cast<Package*>(visited)) {
            if (!(PackageListener::get(package)->flags() & PackageListener::Active))
                return false;
        }
        if (Ptv::Data::Attribute<std::string>* attribute = examinedAttribute(visited))
            visit(*attribute);
        return true;
    });
}

} // namespace

// The list follows the order of the walk and keeps duplicates: a URL stored in two attributes
// appears twice. Without a root it is empty.
QStringList PackagesListManager::getAffectedPaths(const QString& oldPath) const
{
    QStringList affected;
    PackagesList* root = m_rootBox.get();
    if (!root)
        return affected;
    walkAttributes(root, [&](Ptv::Data::Attribute<std::string>& attribute) {
        QString text = QString::fromStdString(attribute.value());
        if (!UrlTools::isValidUrl(text))
            return;
        // A URL with a dependency query is compared as written. Any other is resolved from the
        // root first, so that the prefix test sees the URL built from the object itself; one that
        // resolves to nothing keeps its stored text.
        if (!UrlTools::hasDependencyQuery(text)) {
            const UrlTools::ObjectBox designated = UrlTools::getBoxesFromUrl(root, text);
            if (designated)
                text = UrlTools::getObjectUrl(designated.get());
        }
        // Validity is tested again because the text may now come from getObjectUrl instead of the
        // attribute.
        if (UrlTools::isValidUrl(text) && UrlTools::matchesPrefix(oldPath, text))
            affected.append(text);
    });
    return affected;
}

bool PackagesListManager::replaceOldIdentifierInPath(Ptv::Data::ModificationContext& context,
                                                     Ptv::Data::BaseObject* root, const QStringList& urls,
                                                     const QString& newPath, const QString& oldPath) const
{
    if (urls.isEmpty() || newPath == oldPath || !root)
        return false;
    // The set keeps the lookup for each visited attribute cheap and absorbs repeated URLs.
    const QSet<QString> listed(urls.begin(), urls.end());
    walkAttributes(root, [&](Ptv::Data::Attribute<std::string>& attribute) {
        QString text = QString::fromStdString(attribute.value());
        // The whole stored text must equal a listed URL; one that merely starts with the old path
        // stays as it is.
        if (!listed.contains(text))
            return;
        UrlTools::replacePrefix(oldPath, newPath, text);
        attribute.setValue(context, text.toStdString());
    });
    // True says that the walk ran, even when no attribute held a listed URL.
    return true;
}

} // namespace Ptv::MVXDataControl
