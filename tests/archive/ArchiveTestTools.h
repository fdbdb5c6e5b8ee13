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

// The whole contents of a file; empty when it cannot be read.
QByteArray readFile(const QString& path);

// The 7-Zip command of the machine ("7zz" or "7z"); empty when missing.
QString sevenZipProgram();

struct ToolRun
{
    int exitCode = -1;
    QString output;
};

// Runs the 7-Zip command with the arguments in a UTF-8 locale, in the
// working folder when one is given.
ToolRun runSevenZip(const QStringList& arguments, const QString& workingFolder = QString());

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

// Opens the archive with the program's reader and reads every entry, by
// name, in the given order or in reverse: each reads back byte for byte,
// and first, when `headLength` is not 0, its first `headLength` bytes.
void expectEntriesReadBack(const QByteArray& archive, const QList<ReadEntry>& entries, bool reverse,
                           qsizetype headLength = 0);

// Writes the entries (directories have no bytes) as a 7z archive with
// libarchive; `compression` is its 7zip "compression" option ("store",
// "lzma1", "lzma2", "deflate", ...). False on any error.
bool writeWithLibarchive(const QString& archive, const QList<ReadEntry>& entries, const QString& compression,
                         QString* error);

// A 7z archive put together from its parts, for archives no writer would
// make: the packed streams follow the signature header, then the header
// (plain, starting with 01, or encoded, starting with 17). The signature
// header's CRCs are computed; `nextHeaderCrc` replaces the header's CRC
// when given.
QByteArray craftSevenZip(const QByteArray& packedStreams, const QByteArray& header,
                         const qint64* nextHeaderCrc = nullptr);
// Appends one 7z variable-length number.
void appendSevenZipNumber(QByteArray& bytes, quint64 value);

} // namespace ArchiveTestTools
