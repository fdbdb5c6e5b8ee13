#include "core/FileDoorQt.h"

#include <QFile>
#include <QFileDevice>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "core/FileReadDevice.h"
#include "core/FileSaveDevice.h"
#include "core/InputFile.h"
#include "core/OutputFile.h"

namespace Ptv::Core::FileDoorQt {

namespace {

void doorQtReport(QString* error, const std::string& reason)
{
    if (error)
        *error = QString::fromStdString(reason);
}

/// Runs a call of the door that answers a reason, the reason going to
/// `error`.
template <class Call>
bool doorQtRun(QString* error, Call&& call)
{
    std::string reason;
    if (call(reason))
        return true;
    doorQtReport(error, reason);
    return false;
}

std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

std::string encodedPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString decodedPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString fileNameOf(const QIODevice* device)
{
    if (const auto* read = qobject_cast<const FileReadDevice*>(device))
        return read->fileName();
    if (const auto* saved = qobject_cast<const FileSaveDevice*>(device))
        return saved->fileName();
    if (const auto* file = qobject_cast<const QFileDevice*>(device))
        return file->fileName();
    return QString();
}

FileDoor::Kind kindOf(const QString& path)
{
    return FileDoor::kindOf(encodedPath(path));
}

bool isSaveTarget(const QString& path)
{
    return FileDoor::isSaveTarget(encodedPath(path));
}

QString resolvedSaveTarget(const QString& path)
{
    std::string resolved;
    std::string reason;
    return FileDoor::resolveSaveTarget(encodedPath(path), resolved, reason) ? decodedPath(resolved) : QString();
}

bool readFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error)
{
    // Read straight into the array: no second copy of a large file.
    InputFile file;
    std::string reason;
    QByteArray read;
    if (!file.open(encodedPath(path), reason)
        || file.readAll(std::uint64_t(std::max<qint64>(maxBytes, 0)), read, reason) != InputFile::Whole::Read) {
        doorQtReport(error, reason);
        return false;
    }
    bytes = std::move(read);
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return doorQtRun(error, [&](std::string& reason) { return FileDoor::writeFile(encodedPath(path), view(bytes), reason); });
}

bool appendFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return doorQtRun(error, [&](std::string& reason) { return FileDoor::appendFile(encodedPath(path), view(bytes), reason); });
}

bool copyFile(const QString& from, const QString& to, FileDoor::Existing existing, QString* error)
{
    return doorQtRun(error, [&](std::string& reason) {
        return FileDoor::copyFile(encodedPath(from), encodedPath(to), existing, reason);
    });
}

bool copyFile(const QString& from, const QString& to, FileDoor::Existing existing,
              const FileDoor::BeforePlacing& beforePlacing, QString* error)
{
    return doorQtRun(error, [&](std::string& reason) {
        return FileDoor::copyFile(encodedPath(from), encodedPath(to), existing, reason, beforePlacing);
    });
}

bool identityOf(const QString& path, FileDoor::FileIdentity& identity)
{
    return FileDoor::identityOf(encodedPath(path), identity);
}

bool moveFile(const QString& from, const QString& to, QString* error)
{
    return doorQtRun(error,
                     [&](std::string& reason) { return FileDoor::moveFile(encodedPath(from), encodedPath(to), reason); });
}

bool addName(const QString& file, const QString& name, QString* error)
{
    return doorQtRun(error,
                     [&](std::string& reason) { return FileDoor::addName(encodedPath(file), encodedPath(name), reason); });
}

bool renameOver(const QString& from, const QString& to, QString* error)
{
    return doorQtRun(error,
                     [&](std::string& reason) { return FileDoor::renameOver(encodedPath(from), encodedPath(to), reason); });
}

bool removeFile(const QString& path)
{
    return FileDoor::removeFile(encodedPath(path));
}

void removeStaleTemporaries(const QString& folder)
{
    OutputFile::removeStaleTemporaries(encodedPath(folder));
}

} // namespace Ptv::Core::FileDoorQt
