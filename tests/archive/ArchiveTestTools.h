// Helpers of the archive tests: test data, the 7-Zip command-line tool and
// libarchive as independent readers of the archives written here.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <ostream>

// Readable Qt strings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace ArchiveTestTools {

// Bytes that LZMA cannot shrink (a fixed pseudo-random sequence).
QByteArray noise(qsizetype size, std::uint32_t seed = 1);

// Package-like XML text of about the given size; compresses well.
QByteArray packageXml(qsizetype size, int variant = 0);

// CRC-32 of the bytes as 7-Zip lists it (8 upper-case hex digits).
QString crcText(const QByteArray& bytes);

// The 7-Zip command of the machine ("7zz" or "7z"); empty when missing.
QString sevenZipProgram();

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

// Runs the 7-Zip command with the arguments in a UTF-8 locale.
ToolRun runSevenZip(const QStringList& arguments);

// One entry of `7z l -slt`.
struct ListedEntry
{
    QString path;
    qint64 size = -1;
    qint64 packedSize = -1;
    QString modified;
    QString attributes;
    QString crc;
    QString method;
    QString block;
};

// The entries of an archive as `7z l -slt` lists them; false when 7-Zip
// fails or cannot be run.
bool listWithSevenZip(const QString& archive, QList<ListedEntry>& entries, QString* error);

// One entry as libarchive reads it.
struct ReadEntry
{
    QString path;
    QByteArray bytes;
    bool isDirectory = false;
};

// Reads every entry of a 7z archive with libarchive; false on any error.
bool readWithLibarchive(const QString& archive, QList<ReadEntry>& entries, QString* error);

} // namespace ArchiveTestTools
