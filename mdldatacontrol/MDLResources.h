#pragma once

#include <QObject>

namespace Zel::MDLDataControl {

/// Adds the MDL resource file kinds to the resource format registry when it
/// is made: "lightprofile" (light profile files, ".ies") and
/// "bsdfmeasurement" (BSDF measurement files, ".mbsdf"). Registered by the
/// service hub at start-up; it holds nothing and takes nothing back.
class MDLResources : public QObject
{
public:
    MDLResources();
    ~MDLResources() override;
};

} // namespace Zel::MDLDataControl
