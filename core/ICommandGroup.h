#pragma once

#include <QSharedPointer>
#include <QString>

namespace Ptv::Core {

/// A group of commands opened by a begin marker and closed by an end marker.
class ICommandGroup
{
public:
    virtual ~ICommandGroup() = default;
    virtual QString name() const = 0;
};

} // namespace Ptv::Core
