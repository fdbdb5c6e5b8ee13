#include "core/FileDoorQt.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/InputFile.h"

namespace Ptv::Core::FileDoorQt {

namespace {

void doorQtReport(QString* error, const std::string& reason)
{
    if (error)
        *error = QString::fromStdString(reason);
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
    std::string reason;
    if (FileDoor::writeFile(encodedPath(path), std::string_view(bytes.constData(), std::size_t(bytes.size())), reason))
        return true;
    doorQtReport(error, reason);
    return false;
}

bool copyFile(const QString& from, const QString& to, FileDoor::Existing existing, QString* error)
{
    std::string reason;
    if (FileDoor::copyFile(encodedPath(from), encodedPath(to), existing, reason))
        return true;
    doorQtReport(error, reason);
    return false;
}

bool removeFile(const QString& path)
{
    return FileDoor::removeFile(encodedPath(path));
}

} // namespace Ptv::Core::FileDoorQt
