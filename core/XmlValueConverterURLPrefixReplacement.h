#pragma once

#include <QDir>
#include <QHash>
#include <QList>

#include "core/IXmlValueConverter.h"

namespace Ptv::Core {

class UrlAliases;

/// Turns alias URLs of one alias name into file paths below the alias
/// folder (the first of the target folders); the query is dropped. Made
/// with several names, each with its folder, it turns the URLs of each,
/// found by the URL's name whatever their number.
class XmlValueConverterURLPrefixReplacement : public IXmlValueConverter
{
public:
    XmlValueConverterURLPrefixReplacement(const QString& prefix, const QList<QDir>& targets);
    explicit XmlValueConverterURLPrefixReplacement(const QHash<QString, QDir>& folders);
    /// Turns the URLs of every alias of the table, each below its folder
    /// made absolute (as the working directory stands now).
    explicit XmlValueConverterURLPrefixReplacement(const UrlAliases& aliases);
    bool convert(const QString& input, QString& output) override;

private:
    QHash<QString, QDir> folders;
};

} // namespace Ptv::Core
