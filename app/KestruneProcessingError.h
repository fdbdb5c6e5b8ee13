#pragma once

#include <QException>
#include <QString>

#include <string>

namespace ProgramCommand {

/// A failure of a whole command: the command template logs it with "Terminating..." and ends the run with exit code 1.
class KestruneProcessingError : public QException
{
public:
    explicit KestruneProcessingError(const QString& message);
    explicit KestruneProcessingError(const std::string& message);
    explicit KestruneProcessingError(const char* message);
    KestruneProcessingError(const KestruneProcessingError& other);
    ~KestruneProcessingError() override;

    const char* what() const noexcept override;
    void raise() const override;
    KestruneProcessingError* clone() const override;

private:
    std::string m_message;
};

} // namespace ProgramCommand
