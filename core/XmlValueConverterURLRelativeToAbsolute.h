#pragma once

#include <QDir>

#include "core/IXmlValueConverter.h"

namespace Ptv::Core {

/// Makes plain file paths (no scheme) absolute against the folder of a file,
/// the package being read.
class XmlValueConverterURLRelativeToAbsolute : public IXmlValueConverter
{
public:
    explicit XmlValueConverterURLRelativeToAbsolute(const QString& filePath);
    bool convert(const QString& input, QString& output) override;

private:
    QDir dir;
};

} // namespace Ptv::Core
