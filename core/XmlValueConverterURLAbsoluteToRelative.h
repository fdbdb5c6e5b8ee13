#pragma once

#include <QDir>

#include "core/IXmlValueConverter.h"

namespace Ptv::Core {

/// Makes every value with a path relative to the folder of a file.
class XmlValueConverterURLAbsoluteToRelative : public IXmlValueConverter
{
public:
    explicit XmlValueConverterURLAbsoluteToRelative(const QString& filePath);
    bool convert(const QString& input, QString& output) override;

private:
    QDir dir;
};

} // namespace Ptv::Core
