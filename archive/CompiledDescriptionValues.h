#pragma once

#include <QList>
#include <QString>

class QDomElement;

namespace Ptv::MVXDataControl {

/// The value forms of compiled assembly descriptions. Each accessor either
/// yields a value ("given") or yields none and answers false; none fails
/// otherwise. Names are compared exactly.
class CompiledDescriptionValues
{
public:
    /// Given when the element has the attribute, even empty.
    static bool text(const QDomElement& element, const QString& name, QString& value);
    /// The attribute's text, empty when not given.
    static QString textOrEmpty(const QDomElement& element, const QString& name);
    /// "yes" or "on" (true), "no" or "off" (false); any other text is not
    /// given.
    static bool boolean(const QDomElement& element, const QString& name, bool& value);
    /// An unsigned 32-bit decimal number.
    static bool unsignedNumber(const QDomElement& element, const QString& name, unsigned int& value);
    /// The first child element of that tag (null when none).
    static QDomElement child(const QDomElement& element, const QString& tag);
    /// Every child element of that tag, in document order.
    static QList<QDomElement> children(const QDomElement& element, const QString& tag);
};

} // namespace Ptv::MVXDataControl
