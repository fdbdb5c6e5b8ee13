#pragma once

// Conversions between the texts of command-line options and their typed
// values. A value type is a Qt meta-type id or the boolean-flag marker of
// `TypedCommandLineOption`.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Ptv::Program {

/// Converts one text to the given value type; an invalid QVariant (and
/// false in `ok`) when the text does not convert. Never throws or logs.
QVariant valueFromText(int valueType, const QString& text, bool* ok = nullptr);
/// Converts each text; `ok` is true only when every text converted. Texts
/// that do not convert give invalid entries in their place.
QList<QVariant> valuesFromTexts(int valueType, const QStringList& texts, bool* ok = nullptr);

/// Text form of a value, chosen by the type the QVariant holds.
QString valueToText(const QVariant& value);
QStringList valuesToTexts(const QList<QVariant>& values);

/// "true", "on", "yes", "1" and "false", "off", "no", "0" (case-sensitive).
/// Any other text fails and answers true when it is not empty.
bool boolFromText(const QString& text, bool* ok = nullptr);

/// Name of a value type in the HTML and JSON descriptions ("flag",
/// "integer", "string list", ...).
QString documentedTypeName(int valueType);

} // namespace Ptv::Program
