#include "mvxdatacontrol/data/StorableText.h"

#include <QString>

#include "core/DomTools.h"

namespace Ptv::MVXDataControl {

bool isStorableText(const std::string& text)
{
    const QString decoded = QString::fromStdString(text);
    return Ptv::Core::DomTools::isXmlText(decoded) && decoded.toStdString() == text;
}

} // namespace Ptv::MVXDataControl
