/*
 * Adds a value type to Qt's option and keeps three things in step with it: the value name, the
 * default texts held by the Qt base, and the typed defaults derived from those texts. The
 * constructors that take names all end in the one with names, type and description. Each default
 * setter ends in the overload for texts, which stores them in the base first and then converts
 * them.
 */
#include "program/TypedCommandLineOption.h"

#include "program/OptionValues.h"

#include <QMetaType>

namespace Ptv::Program {

TypedCommandLineOption::TypedCommandLineOption(const QStringList& names)
    : TypedCommandLineOption(names, BooleanFlag, QString())
{
}

TypedCommandLineOption::TypedCommandLineOption(const QStringList& names, const QString& description)
    : TypedCommandLineOption(names, BooleanFlag, description)
{
}

TypedCommandLineOption::TypedCommandLineOption(const QStringList& names, int valueType)
    : TypedCommandLineOption(names, valueType, QString())
{
}

TypedCommandLineOption::TypedCommandLineOption(const QStringList& names, int valueType,
                                               const QString& description)
    : QCommandLineOption(names, description)
    , m_valueType(valueType)
{
    // Qt takes an option as expecting a value only when its value name is not empty, so a typed
    // option gets a derived one here. `m_valueType` must be set by now, as the name depends on it.
    setValueName(QString());
}

TypedCommandLineOption::TypedCommandLineOption(const QString& name)
    : TypedCommandLineOption(QStringList{name}, BooleanFlag, QString())
{
}

TypedCommandLineOption::TypedCommandLineOption(const QString& name, const QString& description)
    : TypedCommandLineOption(QStringList{name}, BooleanFlag, description)
{
}

TypedCommandLineOption::TypedCommandLineOption(const QString& name, int valueType)
    : TypedCommandLineOption(QStringList{name}, valueType, QString())
{
}

TypedCommandLineOption::TypedCommandLineOption(const QString& name, int valueType, const QString& description)
    : TypedCommandLineOption(QStringList{name}, valueType, description)
{
}

TypedCommandLineOption::TypedCommandLineOption(const QCommandLineOption& option)
    : QCommandLineOption(option)
    , m_valueType(option.valueName().isEmpty() ? BooleanFlag : static_cast<int>(QMetaType::QString))
{
    // The base copy brings the default texts along without passing through a setter, so the typed
    // list has to be filled here.
    deriveTypedDefaults();
}

TypedCommandLineOption::~TypedCommandLineOption() = default;

void TypedCommandLineOption::setValueType(int valueType)
{
    m_valueType = valueType;
    // A name already present survives a change of type: an int option named "int" that becomes a
    // double is still shown as "int". A flag that becomes an int has no name yet and gets "int".
    if (valueType == BooleanFlag || valueName().isEmpty())
        setValueName(QString());
}

QString TypedCommandLineOption::typeName() const
{
    if (m_valueType == BooleanFlag)
        return QStringLiteral("Boolean flag");
    return QString::fromLatin1(QMetaType(m_valueType).name());
}

void TypedCommandLineOption::setValueName(const QString& name)
{
    // A flag drops even a name that was given, since with one Qt would demand a value after the
    // option.
    if (m_valueType == BooleanFlag) {
        QCommandLineOption::setValueName(QString());
    } else if (!name.isEmpty()) {
        QCommandLineOption::setValueName(name);
    } else if (m_valueType == QMetaType::QString || m_valueType == QMetaType::QStringList) {
        QCommandLineOption::setValueName(QStringLiteral("string"));
    } else {
        QCommandLineOption::setValueName(typeName().replace(QLatin1Char(' '), QLatin1Char('_')).toLower());
    }
}

void TypedCommandLineOption::setDefaultValue(const QString& text)
{
    // Qt stores an empty text as no default at all, so the typed list then ends up empty too.
    QCommandLineOption::setDefaultValue(text);
    deriveTypedDefaults();
}

void TypedCommandLineOption::setDefaultValues(const QStringList& texts)
{
    QCommandLineOption::setDefaultValues(texts);
    deriveTypedDefaults();
}

void TypedCommandLineOption::setDefaultValue(const QVariant& value)
{
    // The converted text selects the QString overload, which also derives the typed list again.
    setDefaultValue(valueToText(value));
}

void TypedCommandLineOption::setDefaultValues(const QList<QVariant>& values)
{
    setDefaultValues(valuesToTexts(values));
}

void TypedCommandLineOption::deriveTypedDefaults()
{
    // `BooleanFlag` is no meta type to convert to; default texts set on a flag stay in the base
    // but get no typed form.
    if (m_valueType == BooleanFlag) {
        m_typedDefaults.clear();
        return;
    }
    m_typedDefaults = valuesFromTexts(m_valueType, defaultValues());
}

} // namespace Ptv::Program
