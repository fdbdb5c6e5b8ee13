/*
 * Carries a command-ending failure as bytes that it owns, and lets Qt rethrow or copy it without
 * losing its type.
 */
#include "app/KestruneProcessingError.h"

#include "core/PathNames.h"

namespace ProgramCommand {

KestruneProcessingError::KestruneProcessingError(const QString& message)
    : m_message(Ptv::Core::PathNames::bytes(message))
{
}

KestruneProcessingError::KestruneProcessingError(const std::string& message)
    : m_message(message)
{
}

// A null pointer becomes an empty message, because building a std::string from null is undefined.
KestruneProcessingError::KestruneProcessingError(const char* message)
    : m_message(message ? message : "")
{
}

KestruneProcessingError::KestruneProcessingError(const KestruneProcessingError& other) = default;

KestruneProcessingError::~KestruneProcessingError() = default;

const char* KestruneProcessingError::what() const noexcept
{
    return m_message.c_str();
}

// Overridden so that the throw has this class as its static type.
void KestruneProcessingError::raise() const
{
    throw *this;
}

KestruneProcessingError* KestruneProcessingError::clone() const
{
    return new KestruneProcessingError(*this);
}

} // namespace ProgramCommand
