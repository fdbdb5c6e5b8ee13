#pragma once

#include "core/QtFileSystemWatcher.h"

namespace Ptv::Core {

/// The watcher implementation the manager uses: Qt's watcher with the engine
/// Qt chooses.
class DefaultFileSystemWatcher : public QtFileSystemWatcher
{
    Q_OBJECT
public:
    DefaultFileSystemWatcher();
    ~DefaultFileSystemWatcher() override;
};

} // namespace Ptv::Core
