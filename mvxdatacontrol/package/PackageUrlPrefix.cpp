#include "mvxdatacontrol/package/PackageUrlPrefix.h"

namespace Ptv::MVXDataControl {

const QString& getPackageUrlPrefix()
{
    static const QString prefix = QStringLiteral("pkg:///");
    return prefix;
}

} // namespace Ptv::MVXDataControl
