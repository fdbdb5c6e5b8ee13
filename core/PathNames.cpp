/*
 * Converts paths between QString text and the raw bytes the system uses, with the file door's
 * codec doing the conversion. Answers from getcwd and realpath are decoded straight from their
 * bytes, so a name that is not UTF-8 survives the round trip. The result of shown is for display
 * alone: bytes does not turn its escapes back.
 */
#include "core/PathNames.h"

#include <QByteArray>
#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/FileDoorQt.h"

namespace Ptv::Core::PathNames {

QString text(const std::string& bytes)
{
    return FileDoorQt::decodedPath(bytes);
}

std::string bytes(const QString& text)
{
    return FileDoorQt::encodedPath(text);
}

namespace {

/// The units the door keeps a byte that is no part of UTF-8 as.
bool isNameByte(QChar c)
{
    return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF;
}

} // namespace

bool holdsNameBytes(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), isNameByte);
}

QString shown(const QString& text)
{
    if (!holdsNameBytes(text))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Subtracting 0xDC00 gives the byte back: unit 0xDCE9 becomes \xE9. The range starts at
        // byte 0x80, so the number has two digits.
        if (isNameByte(c))
            out += QStringLiteral("\\x") + QString::number(c.unicode() - 0xDC00, 16).toUpper();
        else
            out += c;
    }
    return out;
}

std::string shownBytes(const QString& text)
{
    return shown(text).toStdString();
}

QString percentEncoded(const QString& path)
{
    return QString::fromLatin1(QByteArray::fromStdString(bytes(path)).toPercentEncoding("/"));
}

QString percentDecoded(const QString& encoded)
{
    return text(QByteArray::fromPercentEncoding(encoded.toLatin1()).toStdString());
}

QStringList arguments(int argc, const char* const* argv)
{
    QStringList texts;
    for (int i = 0; i < argc; ++i)
        texts.append(FileDoorQt::decodedPath(argv[i] ? argv[i] : ""));
    return texts;
}

QString currentFolder()
{
    // With a null buffer getcwd allocates the result itself, hence free as the deleter; a null
    // result means failure.
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? FileDoorQt::decodedPath(folder.get()) : QString();
}

QString absolute(const QString& path)
{
    if (path.isEmpty())
        return QString();
    // Cleaning works on the text alone: links stay unresolved, unlike in canonical.
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QDir::cleanPath(currentFolder() + QLatin1Char('/') + path);
}

QString canonical(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const std::string bytes = FileDoorQt::encodedPath(path);
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(bytes.c_str(), nullptr), &std::free);
    return resolved ? FileDoorQt::decodedPath(resolved.get()) : QString();
}

} // namespace Ptv::Core::PathNames
