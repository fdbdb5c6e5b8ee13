#include "core/XmlValueConverterURLPrefixReplacement.h"

#include "core/UrlUtils.h"

namespace Ptv::Core {

XmlValueConverterURLPrefixReplacement::XmlValueConverterURLPrefixReplacement(const QString& prefix,
                                                                             const QList<QDir>& targets)
    : prefix(prefix)
    , targets(targets)
{
}

bool XmlValueConverterURLPrefixReplacement::convert(const QString& input, QString& output)
{
    // Only alias URLs: a plain path has no scheme even for an empty prefix.
    if (targets.isEmpty() || UrlUtils::getSchemeSeparatorIndex(input) < 0
        || UrlUtils::getScheme(input) != prefix)
        return false;
    output = targets.first().absoluteFilePath(UrlUtils::getPath(input));
    return true;
}

} // namespace Ptv::Core
