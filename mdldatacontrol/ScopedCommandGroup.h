#pragma once

#include <QString>

namespace Zel::MDLDataControl {

/// An undoable command group open for the life of the object: one undo
/// step of every command run meanwhile, closed also when an exception
/// leaves the scope.
class ScopedCommandGroup
{
public:
    explicit ScopedCommandGroup(const QString& name);
    ~ScopedCommandGroup();
    ScopedCommandGroup(const ScopedCommandGroup&) = delete;
    ScopedCommandGroup& operator=(const ScopedCommandGroup&) = delete;
};

} // namespace Zel::MDLDataControl
