#pragma once

#include <QString>

namespace Ptv::Core {

/// Converts URL values as a package file is read.
class IXmlValueConverter
{
public:
    virtual ~IXmlValueConverter() = default;
    /// True when the value is for this converter and the output was written;
    /// false leaves the output untouched.
    virtual bool convert(const QString& input, QString& output) = 0;
};

} // namespace Ptv::Core
