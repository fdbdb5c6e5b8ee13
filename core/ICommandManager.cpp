#include "core/ICommandManager.h"

namespace Ptv::Core {

ICommandManager::ICommandManager(QObject* parent)
    : QObject(parent)
{
    // Lets the signals cross threads through queued connections under the
    // parameter name they are declared with.
    qRegisterMetaType<Ptv::Core::ICommand::SPtr>("Ptv::Core::ICommand::SPtr");
}

ICommandManager::~ICommandManager() = default;

} // namespace Ptv::Core
