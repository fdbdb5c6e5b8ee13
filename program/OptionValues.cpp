#include "program/OptionValues.h"

#include "program/TypedCommandLineOption.h"

#include <QChar>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QUrl>

namespace Ptv::Program {

namespace {

// Splits "a,b" into exactly two parts; false for any other count.
bool splitPair(const QString& text, QString& first, QString& second)
{
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    first = parts[0];
    second = parts[1];
    return true;
}

bool readPair(const QString& text, int& a, int& b)
{
    QString first, second;
    if (!splitPair(text, first, second))
        return false;
    bool okA = false, okB = false;
    a = first.toInt(&okA, 10);
    b = second.toInt(&okB, 10);
    return okA && okB;
}

bool readPair(const QString& text, double& a, double& b)
{
    QString first, second;
    if (!splitPair(text, first, second))
        return false;
    bool okA = false, okB = false;
    // Single precision, then widened.
    a = static_cast<double>(first.toFloat(&okA));
    b = static_cast<double>(second.toFloat(&okB));
    return okA && okB;
}

// A size or point from "a,b"; the numbers are read as Number.
template <typename Value, typename Number>
QVariant pairValue(const QString& text, bool& ok)
{
    Number a = 0, b = 0;
    ok = readPair(text, a, b);
    return QVariant(Value(a, b));
}

QVariant convert(int valueType, const QString& text, bool& ok)
{
    ok = false;
    switch (valueType) {
    case TypedCommandLineOption::BooleanFlag:
    case QMetaType::Bool: {
        const bool value = boolFromText(text, &ok);
        return QVariant(value);
    }
    case QMetaType::Int:
        return QVariant(text.toInt(&ok, 10));
    case QMetaType::UInt:
        return QVariant(text.toUInt(&ok, 10));
    case QMetaType::LongLong:
        return QVariant(text.toLongLong(&ok, 10));
    case QMetaType::ULongLong:
        return QVariant(text.toULongLong(&ok, 10));
    case QMetaType::Double:
        return QVariant(text.toDouble(&ok));
    case QMetaType::QString:
        ok = true;
        return QVariant(text);
    case QMetaType::QStringList:
        ok = true;
        return QVariant(QStringList{text});
    case QMetaType::QByteArray:
        ok = true;
        return QVariant(text.toUtf8());
    case QMetaType::QUrl: {
        const QUrl url(text, QUrl::TolerantMode);
        ok = url.isValid();
        return QVariant(url);
    }
    case QMetaType::QSize:
        return pairValue<QSize, int>(text, ok);
    case QMetaType::QSizeF:
        return pairValue<QSizeF, double>(text, ok);
    case QMetaType::QPoint:
        return pairValue<QPoint, int>(text, ok);
    case QMetaType::QPointF:
        return pairValue<QPointF, double>(text, ok);
    case QMetaType::Char:
        ok = text.size() == 1;
        return ok ? QVariant(text.at(0)) : QVariant();
    default:
        return QVariant();
    }
}

QString pairText(double a, double b)
{
    return QStringLiteral("%1,%2").arg(a).arg(b);
}

} // namespace

QVariant valueFromText(int valueType, const QString& text, bool* ok)
{
    bool converted = false;
    QVariant value = convert(valueType, text, converted);
    if (!converted)
        value = QVariant();
    if (ok)
        *ok = converted;
    return value;
}

QList<QVariant> valuesFromTexts(int valueType, const QStringList& texts, bool* ok)
{
    QList<QVariant> values;
    values.reserve(texts.size());
    bool all = true;
    for (const QString& text : texts) {
        bool converted = false;
        values.append(valueFromText(valueType, text, &converted));
        all = all && converted;
    }
    if (ok)
        *ok = all;
    return values;
}

QString valueToText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QStringLiteral("(N/A)");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    case QMetaType::Int:
        return QString::number(value.toInt());
    case QMetaType::UInt:
        return QString::number(value.toUInt());
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::ULongLong:
        return QString::number(value.toULongLong());
    case QMetaType::Double: {
        QString text;
        text.setNum(value.toDouble(), 'g', 6);
        return text;
    }
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char(' '));
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QSize: {
        const QSize size = value.toSize();
        return QStringLiteral("%1,%2").arg(size.width()).arg(size.height());
    }
    case QMetaType::QSizeF: {
        const QSizeF size = value.toSizeF();
        return pairText(size.width(), size.height());
    }
    case QMetaType::QPoint: {
        const QPoint point = value.toPoint();
        return QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
    }
    case QMetaType::QPointF: {
        const QPointF point = value.toPointF();
        return pairText(point.x(), point.y());
    }
    case QMetaType::Char:
        return QString(QChar::fromLatin1(value.value<char>()));
    case QMetaType::User:
        return QStringLiteral("(User type)");
    default:
        return QStringLiteral("(Advanced type)");
    }
}

QStringList valuesToTexts(const QList<QVariant>& values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant& value : values)
        texts.append(valueToText(value));
    return texts;
}

bool boolFromText(const QString& text, bool* ok)
{
    static const QStringList trueWords{QStringLiteral("true"), QStringLiteral("on"), QStringLiteral("yes"),
                                       QStringLiteral("1")};
    static const QStringList falseWords{QStringLiteral("false"), QStringLiteral("off"), QStringLiteral("no"),
                                        QStringLiteral("0")};
    if (trueWords.contains(text)) {
        if (ok)
            *ok = true;
        return true;
    }
    if (falseWords.contains(text)) {
        if (ok)
            *ok = true;
        return false;
    }
    if (ok)
        *ok = false;
    return !text.isEmpty();
}

QString documentedTypeName(int valueType)
{
    switch (valueType) {
    case TypedCommandLineOption::BooleanFlag: return QStringLiteral("flag");
    case QMetaType::Bool: return QStringLiteral("bool");
    case QMetaType::Int:
    case QMetaType::LongLong: return QStringLiteral("integer");
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QStringLiteral("non-negative integer");
    case QMetaType::Double: return QStringLiteral("real");
    case QMetaType::QString: return QStringLiteral("string");
    case QMetaType::QStringList: return QStringLiteral("string list");
    case QMetaType::QByteArray: return QStringLiteral("bytes");
    case QMetaType::QUrl: return QStringLiteral("url");
    case QMetaType::QSize:
    case QMetaType::QPoint: return QStringLiteral("integer,integer");
    case QMetaType::QSizeF:
    case QMetaType::QPointF: return QStringLiteral("real,real");
    case QMetaType::Char: return QStringLiteral("character");
    case QMetaType::UnknownType: return QStringLiteral("invalid");
    case QMetaType::User: return QStringLiteral("user");
    default: return QStringLiteral("unknown");
    }
}

} // namespace Ptv::Program
