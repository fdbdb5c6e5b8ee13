// Compiled archives and assemblies written by the tests: assembly headers,
// descriptions and 7z containers of them.
#pragma once

#include "archive/LzmaBlob.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace CompiledArchiveTestTools {

using Entries = QList<QPair<QString, QByteArray>>;

// Assembly bytes: "MVAM", eight bytes, the uid (32-bit little-endian) and
// some opaque bytes.
QByteArray assemblyBytes(quint32 uid);

// A description with the uid and the XML of its graphs (the children of
// "graphs").
QByteArray descriptionXml(quint32 uid, const QString& graphs,
                          const QString& fileUid = QStringLiteral("12345678-1234-1234-1234-123456789abc"));

// The noise library: graph "perlin" at pkg://lib/noise/perlin with a combo
// box input "quality" (items 1 Low and 4 High, default 4), a toggle input
// "x", a float input "scale", one output and one preset.
QString noiseLibraryGraphs();

// A 7z container of the entries, in order, as the tool's writer makes it.
QByteArray sevenZip(const Entries& entries);
// A 7z container whose every list of entries is one solid folder, stored:
// the entries of a folder are unpacked together, in order, up to the one
// read. Entries must not be empty.
QByteArray solidSevenZip(const QList<Entries>& folders);
// The same, each folder one LZMA stream with these settings.
QByteArray solidSevenZip(const QList<Entries>& folders, const Ptv::Archive::LzmaBlob::Options* lzma);
// The CRCs of the entries a container lists: none, theirs, or each with
// one bit flipped.
enum class EntryCrcs
{
    None,
    Right,
    Wrong
};
// The same, with the CRCs of the entries; each LZMA stream cut to the
// share `kept` of its bytes (the header gives the cut size).
QByteArray solidSevenZip(const QList<Entries>& folders, const Ptv::Archive::LzmaBlob::Options* lzma, EntryCrcs crcs,
                         double kept = 1.0);
// A 7z container of the entries, stored, whose header is followed by
// `padding` zero bytes and LZMA-packed with them: a small archive whose
// header declares, and unpacks to, more than `padding` bytes, and reads as
// the entries all the same.
QByteArray sevenZipWithPaddedHeader(const Entries& entries, qsizetype padding);
// A 7z container whose header is `size` zero bytes, LZMA-packed: it does not
// read, and a reader that unpacks the header finds that out only after.
QByteArray sevenZipWithHeaderOfZeros(qsizetype size);
// Writes the bytes to the file; false on error.
bool writeBytes(const QString& path, const QByteArray& bytes);

// The entries of a compiled archive holding one assembly with the
// description of `graphs` in document 0, and a thumbnail named by its
// "metadata.json".
Entries libraryArchiveEntries(quint32 uid, const QString& graphs);

} // namespace CompiledArchiveTestTools
