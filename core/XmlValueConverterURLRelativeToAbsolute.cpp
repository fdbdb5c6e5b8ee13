/*
 * Resolves scheme-less paths against one file's folder and leaves output untouched for other
 * values.
 */
#include "core/XmlValueConverterURLRelativeToAbsolute.h"

#include <QFileInfo>

#include "core/UrlUtils.h"

namespace Ptv::Core {

XmlValueConverterURLRelativeToAbsolute::XmlValueConverterURLRelativeToAbsolute(const QString& filePath)
    : dir(QFileInfo(filePath).absolutePath())
{
}

bool XmlValueConverterURLRelativeToAbsolute::convert(const QString& input, QString& output)
{
    if (input.isEmpty() || UrlUtils::hasScheme(input) || UrlUtils::getPath(input).isEmpty())
        return false;
    // absoluteFilePath keeps ".." segments, so cleanPath folds them: ../img/x.png against /a/b
    // gives /a/img/x.png.
    output = QDir::cleanPath(dir.absoluteFilePath(input));
    return true;
}

} // namespace Ptv::Core
