#pragma once

#include <QDir>
#include <QList>

#include "core/IXmlValueConverter.h"

namespace Ptv::Core {

/// Turns alias URLs of one alias name into file paths below the alias
/// folder (the first of the target folders); the query is dropped.
class XmlValueConverterURLPrefixReplacement : public IXmlValueConverter
{
public:
    XmlValueConverterURLPrefixReplacement(const QString& prefix, const QList<QDir>& targets);
    bool convert(const QString& input, QString& output) override;

private:
    QString prefix;
    QList<QDir> targets;
};

} // namespace Ptv::Core
