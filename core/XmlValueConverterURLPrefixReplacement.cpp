/*
 * Takes the scheme of a URL as a key into a folder table, filled once by whichever constructor
 * ran, and resolves the URL's path below the folder found.
 */
#include "core/XmlValueConverterURLPrefixReplacement.h"

#include "core/UrlAliases.h"
#include "core/UrlUtils.h"

namespace Ptv::Core {

XmlValueConverterURLPrefixReplacement::XmlValueConverterURLPrefixReplacement(const QString& prefix,
                                                                             const QList<QDir>& targets)
{
    // Without targets the table stays empty and convert refuses every input.
    if (!targets.isEmpty())
        folders.insert(prefix, targets.first());
}

XmlValueConverterURLPrefixReplacement::XmlValueConverterURLPrefixReplacement(const QHash<QString, QDir>& folders)
    : folders(folders)
{
}

XmlValueConverterURLPrefixReplacement::XmlValueConverterURLPrefixReplacement(const UrlAliases& aliases)
{
    for (const QString& name : aliases.getAliasNames()) {
        const QString folder = aliases.getAliasPath(name);
        // QDir takes an empty path for the working directory, so an alias without a folder is left
        // out.
        if (!folder.isEmpty())
            folders.insert(name, QDir(QDir(folder).absolutePath()));
    }
}

bool XmlValueConverterURLPrefixReplacement::convert(const QString& input, QString& output)
{
    // Only alias URLs: a plain path has no scheme even for an empty prefix.
    if (folders.isEmpty() || UrlUtils::getSchemeSeparatorIndex(input) < 0)
        return false;
    const auto folder = folders.constFind(UrlUtils::getScheme(input));
    // An unknown name leaves output untouched.
    if (folder == folders.cend())
        return false;
    // The path is only joined as text; no file has to exist there.
    output = folder->absoluteFilePath(UrlUtils::getPath(input));
    return true;
}

} // namespace Ptv::Core
