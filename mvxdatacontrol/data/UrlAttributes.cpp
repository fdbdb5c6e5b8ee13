/*
 * Gathers the file-reference attributes of an object tree into a flat list, passes their values
 * through a converter, and makes alias URLs with a folder as base. The list holds bare pointers,
 * so the conversion has to run before the tree changes.
 */
#include "mvxdatacontrol/data/UrlAttributes.h"
#include "core/PathNames.h"

#include <QDir>

#include "core/IXmlValueConverter.h"
#include "core/UrlAliases.h"
#include "mvxdatacontrol/io/UpdaterTools.h"

namespace Ptv::MVXDataControl {

void collectUrlAttributes(Ptv::Data::BaseObject* object, UrlAttributeList& list)
{
    if (!object)
        return;
    UpdaterTools::Data::recForAllChildren(
        object,
        [&list](Ptv::Data::BaseObject* visited) {
            // The flag is tested first, so the cast runs only for marked attributes; a marked one
            // whose value is not a std::string is skipped.
            if (visited->isAttribute() && (visited->xmlName().converterMask & 1) != 0) {
                if (auto* attribute = dynamic_cast<Ptv::Data::Attribute<std::string>*>(visited))
                    list.push_back(attribute);
            }
            return true;
        },
        UpdaterTools::Data::AfterChildren);
}

bool convertUrlAttributes(const UrlAttributeList& list, Ptv::Core::IXmlValueConverter& converter)
{
    for (Ptv::Data::Attribute<std::string>* attribute : list) {
        const std::string& current = attribute->value();
        const QString input = Ptv::Core::PathNames::text(current);
        QString output;
        // When the converter returns false the attribute keeps its value, and the loop goes on
        // with the next one.
        if (converter.convert(input, output))
            attribute->setValueNoHistory(Ptv::Core::PathNames::bytes(output));
    }
    return true;
}

QString makeAliasUrlInFolder(const Ptv::Core::UrlAliases& aliases, const QDir& folder, const QString& text,
                             const std::shared_ptr<Ptv::Core::FilePathMgr>& filePathMgr)
{
    return Ptv::Core::UrlAliases::makeAliasUrl(aliases, folder.absolutePath(), text, filePathMgr);
}

} // namespace Ptv::MVXDataControl
