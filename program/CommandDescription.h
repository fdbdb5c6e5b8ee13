#pragma once

#include "program/OptionCategory.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Ptv::Program {

/// A subcommand's name, its one-paragraph description and its ordered
/// option categories.
class CommandDescription
{
public:
    explicit CommandDescription(const QString& name, const QString& description = QString());

    /// Appends a copy: options added to `category` later do not reach it.
    void addCategory(const OptionCategory& category);
    const QList<OptionCategory>& categories() const { return m_categories; }

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QString& description() const { return m_description; }
    void setDescription(const QString& description) { m_description = description; }

    /// The options of every category, category by category, in order.
    QList<TypedCommandLineOption> toCommandLineOptions() const;
    /// First names of all options, without duplicates, sorted ascending.
    QStringList optionNames() const;

private:
    QString m_name;
    QString m_description;
    QList<OptionCategory> m_categories;
};

} // namespace Ptv::Program
