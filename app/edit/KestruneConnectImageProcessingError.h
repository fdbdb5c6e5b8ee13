#pragma once

#include <QException>
#include <QString>

#include <string>

namespace ProgramCommand {

/// A failure of one `--connect-image` request: the nodes made for that
/// image input are removed, the message is logged as a warning and the
/// other requests go on. Never leaves the image connection steps.
class KestruneConnectImageProcessingError : public QException
{
public:
    explicit KestruneConnectImageProcessingError(const QString& message);
    KestruneConnectImageProcessingError(const KestruneConnectImageProcessingError& other);
    ~KestruneConnectImageProcessingError() override;

    const char* what() const noexcept override;
    void raise() const override;
    KestruneConnectImageProcessingError* clone() const override;

private:
    std::string m_message;
};

} // namespace ProgramCommand
