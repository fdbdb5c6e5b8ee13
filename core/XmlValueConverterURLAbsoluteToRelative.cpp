/*
 * Rewrites a value relative to one file's folder, which is fixed at construction.
 */
#include "core/XmlValueConverterURLAbsoluteToRelative.h"

#include <QFileInfo>

#include "core/UrlUtils.h"

namespace Ptv::Core {

XmlValueConverterURLAbsoluteToRelative::XmlValueConverterURLAbsoluteToRelative(const QString& filePath)
    : dir(QFileInfo(filePath).absolutePath())
{
}

bool XmlValueConverterURLAbsoluteToRelative::convert(const QString& input, QString& output)
{
    if (UrlUtils::getPath(input).isEmpty())
        return false;
    // For a file in /a/b, the input /a/c/x.png becomes ../c/x.png.
    output = dir.relativeFilePath(input);
    return true;
}

} // namespace Ptv::Core
