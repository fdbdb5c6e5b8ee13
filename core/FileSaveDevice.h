#pragma once

#include <QIODevice>
#include <QString>

#include <memory>
#include <utility>

#include "core/FileDoor.h"

namespace Ptv::Core {

class OutputFile;

/// A file saved through the file door (see OutputFile), for writers that
/// take a QIODevice (the XML writer, the image codecs): the caller fills
/// the device, which writes a new file beside the target, and `commit`
/// flushes it to disk, checks it and puts it at the target (over the file
/// found there at `open` only, keeping its permissions, owner and group).
/// Until then the target is left whole; closing or destroying the device
/// without a commit discards what was written. Random access; write-only.
class FileSaveDevice : public QIODevice
{
    Q_OBJECT
public:
    explicit FileSaveDevice(const QString& path, QObject* parent = nullptr);
    ~FileSaveDevice() override;

    /// The path given.
    const QString& fileName() const { return m_path; }
    /// With `Existing::Keep` the save fails when something is at the target
    /// (also when it appears there meanwhile); set it before `open`.
    void setExisting(FileDoor::Existing existing) { m_existing = existing; }
    /// Called by `commit` once the file is complete, right before it is put
    /// at the target (see FileDoor::BeforePlacing); set it before `open`.
    void setBeforePlacing(FileDoor::BeforePlacing beforePlacing) { m_beforePlacing = std::move(beforePlacing); }

    /// Opens for writing (QIODevice::Truncate and Text are taken as for a
    /// QSaveFile); false with `errorString` when the target is not a
    /// regular file the user may write or absent, its folder does not
    /// exist, or no file can be made beside it.
    bool open(OpenMode mode) override;
    /// Gives the file the permission bits (else the target's, or those of a
    /// new file).
    bool setPermissions(unsigned mode);
    /// Every byte written and on disk, the target replaced; false with
    /// `errorString` otherwise, the target then whole and nothing left
    /// beside it. The device is closed either way.
    bool commit();
    /// Abandons the save; the device is closed.
    void cancelWriting();
    /// Same as `cancelWriting`: only `commit` replaces the target.
    void close() override;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    QString m_path;
    FileDoor::Existing m_existing = FileDoor::Existing::Replace;
    FileDoor::BeforePlacing m_beforePlacing;
    std::unique_ptr<OutputFile> m_file;
};

} // namespace Ptv::Core
