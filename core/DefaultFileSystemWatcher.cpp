#include "core/DefaultFileSystemWatcher.h"

namespace Ptv::Core {

DefaultFileSystemWatcher::DefaultFileSystemWatcher()
    : QtFileSystemWatcher(Default)
{
}

DefaultFileSystemWatcher::~DefaultFileSystemWatcher() = default;

} // namespace Ptv::Core
