#pragma once

#include <QIODevice>
#include <QString>

#include "core/FileDoor.h"

#include <memory>

namespace Ptv::Core {

class InputFile;

/// A regular file read through the file door (see FileDoor.h), for
/// readers that take a QIODevice: opening refuses a FIFO or a device
/// without blocking, and the device reads at most the bound it is given
/// (a file larger than that is refused when opened, one that grows past it
/// fails the read that reaches it). Random access; read-only.
class FileReadDevice : public QIODevice
{
    Q_OBJECT
public:
    FileReadDevice(const QString& path, qint64 maxBytes, QObject* parent = nullptr);
    ~FileReadDevice() override;

    const QString& fileName() const { return m_path; }
    /// Whether a read failed (or would have passed the bound) since the
    /// device was opened.
    bool failed() const { return m_failed; }

    /// Opens for reading (QIODevice::Text strips carriage returns as for a
    /// QFile); false with `errorString` for any other mode and for anything
    /// the door refuses.
    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override;

    /// The identity of the file a device of this process opened first at
    /// the path (made absolute), as opened: what a reader read there, which
    /// a later look tells apart from a file saved over it since. False
    /// where no device opened it.
    static bool identityFirstOpened(const QString& path, FileDoor::FileIdentity& identity);
    /// Forgets the files opened so far: a reader that starts over (a new
    /// command of the process) tells what it opens from then on.
    static void forgetOpened();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 readLineData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    /// What may be read at the position, at most `wanted`; -1 (with the
    /// error set) when the file goes on past the bound there.
    qint64 allowed(qint64 wanted);

    QString m_path;
    qint64 m_maxBytes = 0;
    std::unique_ptr<InputFile> m_file;
    bool m_failed = false;
};

} // namespace Ptv::Core
