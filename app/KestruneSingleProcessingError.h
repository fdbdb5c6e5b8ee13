#pragma once

#include <QException>
#include <QString>

#include <string>

namespace ProgramCommand {

/// A failure of one input: the command template logs it with "Skipping %1...", goes on with the next input and makes the exit code 1.
class KestruneSingleProcessingError : public QException
{
public:
    explicit KestruneSingleProcessingError(const QString& message);
    explicit KestruneSingleProcessingError(const std::string& message);
    explicit KestruneSingleProcessingError(const char* message);
    KestruneSingleProcessingError(const KestruneSingleProcessingError& other);
    ~KestruneSingleProcessingError() override;

    const char* what() const noexcept override;
    void raise() const override;
    KestruneSingleProcessingError* clone() const override;

private:
    std::string m_message;
};

} // namespace ProgramCommand
