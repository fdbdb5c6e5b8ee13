/*
 * Reads attributes and child elements of a DOM element. The attribute readers all go through text,
 * and an output argument is written only on success, so a default the caller set beforehand
 * survives a missing or malformed attribute.
 */
#include "archive/CompiledDescriptionValues.h"

#include <QDomElement>

namespace Ptv::MVXDataControl {

bool CompiledDescriptionValues::text(const QDomElement& element, const QString& name, QString& value)
{
    if (element.isNull() || !element.hasAttribute(name))
        return false;
    value = element.attribute(name);
    return true;
}

QString CompiledDescriptionValues::textOrEmpty(const QDomElement& element, const QString& name)
{
    QString value;
    text(element, name, value);
    return value;
}

bool CompiledDescriptionValues::boolean(const QDomElement& element, const QString& name, bool& value)
{
    QString word;
    if (!text(element, name, word))
        return false;
    // Case counts: "Yes" or "true" matches neither list and leaves the value untouched.
    if (word == QLatin1String("yes") || word == QLatin1String("on")) {
        value = true;
        return true;
    }
    if (word == QLatin1String("no") || word == QLatin1String("off")) {
        value = false;
        return true;
    }
    return false;
}

bool CompiledDescriptionValues::unsignedNumber(const QDomElement& element, const QString& name, unsigned int& value)
{
    QString word;
    if (!text(element, name, word))
        return false;
    bool ok = false;
    // Base 10 is fixed, so "0x10" is refused and "010" reads as 10; "-1" and "4294967296", one
    // past the 32-bit maximum, are refused too.
    const unsigned int number = word.toUInt(&ok, 10);
    if (!ok)
        return false;
    value = number;
    return true;
}

QDomElement CompiledDescriptionValues::child(const QDomElement& element, const QString& tag)
{
    return element.isNull() ? QDomElement() : element.firstChildElement(tag);
}

QList<QDomElement> CompiledDescriptionValues::children(const QDomElement& element, const QString& tag)
{
    QList<QDomElement> result;
    // The call is qualified because the loop variable hides the function of the same name. Only
    // direct children are visited, not deeper descendants.
    for (QDomElement child = CompiledDescriptionValues::child(element, tag); !child.isNull();
         child = child.nextSiblingElement(tag))
        result.append(child);
    return result;
}

} // namespace Ptv::MVXDataControl
