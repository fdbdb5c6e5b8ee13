#pragma once

#include <QMetaType>
#include <QSharedPointer>
#include <QString>

namespace Ptv::Core {

/// One runnable command; always held and passed as `ICommand::SPtr`.
class ICommand
{
public:
    using SPtr = QSharedPointer<ICommand>;

    virtual ~ICommand() = default;
    /// Runs the command; true on success.
    virtual bool execute() = 0;
    /// Display text of the command (may be empty).
    virtual QString name() const = 0;
};

} // namespace Ptv::Core

Q_DECLARE_METATYPE(Ptv::Core::ICommand::SPtr)
