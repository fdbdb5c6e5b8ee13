#include "app/edit/KestruneConnectImageProcessingError.h"

#include "core/PathNames.h"

namespace ProgramCommand {

KestruneConnectImageProcessingError::KestruneConnectImageProcessingError(const QString& message)
    : m_message(Ptv::Core::PathNames::bytes(message))
{
}

KestruneConnectImageProcessingError::KestruneConnectImageProcessingError(
    const KestruneConnectImageProcessingError& other) = default;

KestruneConnectImageProcessingError::~KestruneConnectImageProcessingError() = default;

const char* KestruneConnectImageProcessingError::what() const noexcept
{
    return m_message.c_str();
}

void KestruneConnectImageProcessingError::raise() const
{
    throw *this;
}

KestruneConnectImageProcessingError* KestruneConnectImageProcessingError::clone() const
{
    return new KestruneConnectImageProcessingError(*this);
}

} // namespace ProgramCommand
