#pragma once

#include "program/TypedCommandLineOption.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Ptv::Program {

/// A named group of options shown together in help and documentation
/// ("Global options", "Input file options", ...).
class OptionCategory
{
public:
    explicit OptionCategory(const QString& name = QString());
    explicit OptionCategory(const QList<TypedCommandLineOption>& options);
    OptionCategory(const QString& name, const QList<TypedCommandLineOption>& options);

    void addOption(const TypedCommandLineOption& option);
    void addOptions(const QList<TypedCommandLineOption>& options);
    const QList<TypedCommandLineOption>& options() const { return m_options; }

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& description() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    /// First name of every option, sorted ascending (case-sensitive).
    QStringList optionNames() const;

private:
    QList<TypedCommandLineOption> m_options;
    QString m_name;
    QString m_description;
    bool m_hidden = false;
};

} // namespace Ptv::Program
