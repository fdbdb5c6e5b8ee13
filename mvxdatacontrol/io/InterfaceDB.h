#pragma once

#include <QObject>

namespace Ptv::MVXDataControl {

/// Decides which importers, version readers and updaters exist and in which
/// order: its constructor creates each of them and registers it in the
/// process-wide component table, where the package reader finds them by
/// interface. It keeps nothing itself; its own registration in the table is
/// the sign that the registration has been done (see `ensureRegistered`).
class InterfaceDB : public QObject
{
public:
    InterfaceDB();

    /// Creates and registers the registry (after its components) unless one
    /// is registered already. True when it created one.
    static bool ensureRegistered();
};

} // namespace Ptv::MVXDataControl
