#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Ptv::Program {

/// A command-line option that also knows the type of its value (a Qt
/// meta-type id, or `BooleanFlag` for an option without value) and its
/// default values converted to that type. Every option of the program is one.
class TypedCommandLineOption : public QCommandLineOption
{
public:
    /// Marker of an option without value; no meta type uses this id.
    static constexpr int BooleanFlag = static_cast<int>(0xA344C9F0u);

    explicit TypedCommandLineOption(const QStringList& names);
    TypedCommandLineOption(const QStringList& names, const QString& description);
    TypedCommandLineOption(const QStringList& names, int valueType);
    TypedCommandLineOption(const QStringList& names, int valueType, const QString& description);
    explicit TypedCommandLineOption(const QString& name);
    TypedCommandLineOption(const QString& name, const QString& description);
    TypedCommandLineOption(const QString& name, int valueType);
    TypedCommandLineOption(const QString& name, int valueType, const QString& description);
    /// A string option when `option` has a value name, else a flag; keeps its
    /// value name and default texts.
    explicit TypedCommandLineOption(const QCommandLineOption& option);
    TypedCommandLineOption(const TypedCommandLineOption& other) = default;
    TypedCommandLineOption& operator=(const TypedCommandLineOption& other) = default;
    virtual ~TypedCommandLineOption();

    int valueType() const { return m_valueType; }
    bool isFlag() const { return m_valueType == BooleanFlag; }
    /// Stores the type; a flag, or an option without value name, gets its
    /// value name anew. The typed defaults are not re-derived.
    void setValueType(int valueType);
    /// "Boolean flag" for a flag, else Qt's name of the meta type.
    QString typeName() const;

    /// Empty for a flag; else `name`, or a name derived from the type when
    /// `name` is empty ("string" for texts, "int", "qsize", ...).
    void setValueName(const QString& name);

    void setDefaultValue(const QString& text);
    void setDefaultValue(const char* text) { setDefaultValue(QString::fromUtf8(text)); }
    void setDefaultValues(const QStringList& texts);
    /// The default text becomes the text form of the value.
    void setDefaultValue(const QVariant& value);
    void setDefaultValues(const QList<QVariant>& values);

    const QList<QVariant>& typedDefaultValues() const { return m_typedDefaults; }

private:
    void deriveTypedDefaults();

    int m_valueType = BooleanFlag;
    QList<QVariant> m_typedDefaults;
};

} // namespace Ptv::Program
