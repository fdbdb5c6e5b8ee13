/*
 * Translates between Qt's types and the byte strings the file door works on: a QString path is
 * encoded, the door or one of its file classes does the work, and its answer or reason is turned
 * back into Qt text. Encoding and decoding mirror each other, so a path decoded from the system
 * and encoded again gives the same bytes, even where they are no UTF-8. The calls that change
 * files and answer a reason share one runner, which fills the caller's error text on failure
 * alone. Loading this code also sets the reporter that sends save notices to the log.
 */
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
#include "core/Log.h"
#include "core/OutputFile.h"
#include "core/PathNames.h"

namespace Ptv::Core::FileDoorQt {

namespace {

/// What the door's saves have to say beside their success (the file a save
/// replaced left beside it) goes to the log, in every save of the program.
void logDoorNotice(const std::string& notice)
{
    Log::warning(QStringLiteral("Files"), PathNames::text(notice));
}

// Initialized for its side effect: the lambda runs when this source's statics are set up and hands
// the reporter over. The value itself is read nowhere.
[[maybe_unused]] const bool doorNoticesLogged = [] {
    OutputFile::setNoticeReporter(&logDoorNotice);
    return true;
}();

// A reason may quote a path, so it is decoded as one: a byte in it that is no UTF-8 stays
// recoverable instead of being replaced. With a null `error` the reason is dropped.
void doorQtReport(QString* error, const std::string& reason)
{
    if (error)
        *error = decodedPath(reason);
}

/// Runs a call of the door that answers a reason, the reason going to
/// `error`.
template <class Call>
bool doorQtRun(QString* error, Call&& call)
{
    // On success `error` is left as it was, so a caller must go by the returned bool and not by
    // whether the text is empty.
    std::string reason;
    if (call(reason))
        return true;
    doorQtReport(error, reason);
    return false;
}

// Borrows the array's bytes without a copy, so the array must outlive the view unchanged. The size
// is passed along, which keeps zero bytes inside the contents.
std::string_view view(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace

namespace {

/// The UTF-16 units a byte that is not part of UTF-8 is kept as: lone low
/// surrogates, which no decoded text holds.
constexpr char16_t DoorQtEscapedByte = 0xDC00;

void doorQtAppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // For example U+20AC gives 0xE2 0x82 0xAC: its top 4 bits, then two groups of 6.
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

/// The length of the well-formed UTF-8 sequence at the start of the bytes
/// and its code point; 0 when they start none.
std::size_t doorQtUtf8Sequence(std::string_view bytes, char32_t& code)
{
    const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // The bytes must not be empty; decodedPath's loop condition sees to that.
    const unsigned char first = byte(0);
    std::size_t length = 0;
    // The smallest code point that needs this length. The bytes 0xC0 0xAF would give 0x2F, a
    // slash, but 0x2F is below 0x80, so they are refused and each is kept as an escaped byte.
    char32_t least = 0;
    if (first < 0x80) {
        code = first;
        return 1;
    } else if ((first & 0xE0) == 0xC0) {
        length = 2;
        code = first & 0x1F;
        least = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        code = first & 0x0F;
        least = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        code = first & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    // Checked before the loop, which would otherwise index past the end where a name stops in the
    // middle of a sequence.
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Neither a longer form than needed, nor a surrogate, nor past the
    // last code point.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

std::string encodedPath(const QString& path)
{
    std::string out;
    out.reserve(std::size_t(path.size()));
    const qsizetype size = path.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = path.at(i).unicode();
        // Pairs have to be tested before escaped bytes, as the ranges overlap: U+1F4C1 is held as
        // 0xD83D 0xDCC1, and its second unit alone would be taken for the byte 0xC1.
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(path.at(i + 1).unicode())) {
            doorQtAppendUtf8(out, QChar::surrogateToUcs4(unit, path.at(i + 1).unicode()));
            ++i;
        } else if (unit >= DoorQtEscapedByte + 0x80 && unit <= DoorQtEscapedByte + 0xFF) {
            out += char(unit - DoorQtEscapedByte);
        } else if (QChar::isSurrogate(unit)) {
            // A surrogate that is neither paired nor an escaped byte has no UTF-8 form and becomes
            // the replacement character; such text does not come back the same.
            doorQtAppendUtf8(out, 0xFFFD);
        } else {
            doorQtAppendUtf8(out, unit);
        }
    }
    return out;
}

QString decodedPath(const std::string& path)
{
    QString out;
    out.reserve(qsizetype(path.size()));
    const std::string_view bytes(path);
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t code = 0;
        const std::size_t length = doorQtUtf8Sequence(bytes.substr(at), code);
        if (length == 0) {
            // Just one byte is consumed, so what follows a broken start is still decoded: 0xE2
            // 0x41 gives U+DCE2 and then "A". The byte is at least 0x80 here, since a lower one is
            // a sequence of its own.
            out += QChar(char16_t(DoorQtEscapedByte + static_cast<unsigned char>(bytes[at])));
            ++at;
            continue;
        }
        if (QChar::requiresSurrogates(code)) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        at += length;
    }
    return out;
}

// A null device gives an empty name too, since each cast of it yields null.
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

QString readFailureOf(const QIODevice* device)
{
    const auto* read = qobject_cast<const FileReadDevice*>(device);
    return read && read->failed() ? read->errorString() : QString();
}

QString lookFailure(int error)
{
    return QString::fromLocal8Bit(FileDoor::lookFailure(error));
}

QString cannotLookAt(const QString& path, const QString& failure)
{
    return QStringLiteral("cannot look at %1: %2").arg(path, failure);
}

FileDoor::Kind kindOf(const QString& path, QString* cannotLook)
{
    std::string reason;
    const FileDoor::Kind kind = FileDoor::kindOf(encodedPath(path), cannotLook ? &reason : nullptr);
    // Assigned whatever the outcome, so no text of an earlier call stays in the caller's string.
    if (cannotLook)
        *cannotLook = QString::fromLocal8Bit(reason);
    return kind;
}

bool isSaveTarget(const QString& path)
{
    return FileDoor::isSaveTarget(encodedPath(path));
}

QString resolvedSaveTarget(const QString& path)
{
    std::string resolved;
    std::string reason;
    // The reason is dropped here; an empty result is the one sign of failure.
    return FileDoor::resolveSaveTarget(encodedPath(path), resolved, reason) ? decodedPath(resolved) : QString();
}

bool readFile(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error)
{
    // Read straight into the array: no second copy of a large file.
    InputFile file;
    std::string reason;
    // Filled apart from the caller's array, so `bytes` keeps its former contents when the read
    // fails partway.
    QByteArray read;
    // The read runs only once the open succeeded, and both write to the same reason. A negative
    // limit counts as 0; cast directly it would wrap to a huge unsigned one.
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
    // The lambda runs before doorQtRun returns, so its references and the view of `bytes` stay
    // valid throughout.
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

// No reason is passed on; `identity` is to be used only when this returns true.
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
