/*
 * Tests text by a round trip from UTF-8 to UTF-16 and back; the UTF-16 and value forms end in that
 * same check.
 */
#include "mvxdatacontrol/data/StorableText.h"

#include <QString>

#include "core/DomTools.h"
#include "core/Log.h"
#include "data/Color.h"
#include "data/Vec.h"

namespace Ptv::MVXDataControl {

bool isStorableText(const std::string& text)
{
    // Malformed UTF-8 decodes to replacement characters, so converting back gives other bytes and
    // the comparison fails.
    const QString decoded = QString::fromStdString(text);
    return Ptv::Core::DomTools::isXmlText(decoded) && decoded.toStdString() == text;
}

bool isStorableText(const QString& text)
{
    // Must run before the conversion, which would turn a lone surrogate into an acceptable '?':
    // D83D DE00 is stepped over as a pair, D83D alone is refused.
    const QChar* at = text.constData();
    const QChar* const end = at + text.size();
    for (; at != end; ++at) {
        if (at->isHighSurrogate() && at + 1 != end && (at + 1)->isLowSurrogate())
            ++at;
        else if (at->isSurrogate())
            return false;
    }
    return isStorableText(text.toStdString());
}

bool isStorableValue(const boost::any& value)
{
    // The pointer form of `any_cast` gives null for another type instead of throwing, so an empty
    // value falls through to true.
    if (const auto* text = boost::any_cast<std::string>(&value))
        return isStorableText(*text);
    if (const auto* rgb = boost::any_cast<Ptv::Data::Color<Ptv::Data::Vec<float, 3>>>(&value))
        return isStorableText(rgb->spotColorId);
    if (const auto* rgba = boost::any_cast<Ptv::Data::Color<Ptv::Data::Vec<float, 4>>>(&value))
        return isStorableText(rgba->spotColorId);
    return true;
}

void warnUnstorable(const QString& what)
{
    Ptv::Core::Log::warning(QStringLiteral("StorableText"),
                            QStringLiteral("%1 is refused: a package cannot store its text (it is no UTF-8, holds "
                                           "a character that XML cannot hold or a lone surrogate); nothing was changed")
                                .arg(what));
}

} // namespace Ptv::MVXDataControl
