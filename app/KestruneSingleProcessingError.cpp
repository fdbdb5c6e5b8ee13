/*
 * Carries the failure of one input as owned bytes; it shares only QException with
 * KestruneProcessingError, so a handler for one does not catch the other.
 */
#include "app/KestruneSingleProcessingError.h"

#include "core/PathNames.h"

namespace ProgramCommand {

KestruneSingleProcessingError::KestruneSingleProcessingError(const QString& message)
    : m_message(Ptv::Core::PathNames::bytes(message))
{
}

KestruneSingleProcessingError::KestruneSingleProcessingError(const std::string& message)
    : m_message(message)
{
}

KestruneSingleProcessingError::KestruneSingleProcessingError(const char* message)
    : m_message(message ? message : "")
{
}

KestruneSingleProcessingError::KestruneSingleProcessingError(const KestruneSingleProcessingError& other) = default;

KestruneSingleProcessingError::~KestruneSingleProcessingError() = default;

// The pointer lasts only as long as this exception object.
const char* KestruneSingleProcessingError::what() const noexcept
{
    return m_message.c_str();
}

void KestruneSingleProcessingError::raise() const
{
    throw *this;
}

// Qt stores exceptions through clone(); without this override the copy would be sliced to the base
// and lose the message. The caller owns the result.
KestruneSingleProcessingError* KestruneSingleProcessingError::clone() const
{
    return new KestruneSingleProcessingError(*this);
}

} // namespace ProgramCommand
