#pragma once

#include <cstdint>

#include <QByteArray>
#include <QDir>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
class ContainerStruct;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Content;
}

namespace Ptv::MVXDataControl {
class TakenIdentifiers;
}

/// Names and identities of content objects (valid and unique identifiers,
/// uids of package items), resources folders beside packages, compression of
/// embedded data, copies of data objects through their XML form and a few
/// small file helpers. No function throws or logs.
namespace Ptv::MVXDataControl::DataTools {

using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

/// A valid identifier, not used by another item of the parent (a package, a
/// folder or their item list), made from the request: sanitised, then
/// numbered "base_n" from the request's own number (or 1) while an item
/// other than `ignore` holds it. Empty for an empty request or a parent
/// outside every package.
QString getUniqueIdentifier(const ObjectBox& parent, const QString& request, const ObjectBox& ignore = ObjectBox());
/// For a package the sanitised request; for an item a unique identifier
/// among the other items of its list.
QString getValidIdentifier(const ObjectBox& object, const QString& request);
/// 2 when the request gives no identifier, 0 when `getValidIdentifier`
/// keeps it as it is, 1 when it changes it.
int checkIdentifier(const ObjectBox& object, const QString& request);
/// True when the text after the last "_" is a decimal integer; the base and
/// the number (when asked for) are then filled.
bool splitNumberedIdentifier(const QString& identifier, QString& base, int* number = nullptr);
/// Sanitised identifier.
QString sanitizeIdentifier(const QString& text);

/// The item list of a package or a folder; null for any other object.
const Ptv::MVXData::Content::Content* contentOf(const Ptv::Data::BaseObject* object);

/// A uid, not 0, that no item of the package holding the object (or of the
/// object itself when it is a package) carries.
std::uint32_t generatePackageUid(const Ptv::Data::BaseObject* object);

/// The folder beside the package file named after it with ".mvx" replaced by
/// ".resources" (".resources" appended to a name without ".mvx"), created
/// when missing (a plain file of that name is left alone, and the folder is
/// then missing); a temporary folder for a package without a file.
QDir getResourcesFolder(const QString& packageFilePath);
/// Copies the file into the package's resources folder and answers the
/// copy's absolute path: under its own name when `overwrite` is set, else
/// under the first free name "n-name". A file that already is that copy is
/// left as it is. Empty when the source is missing or the copy failed.
QString copyToResourcesFolder(const QString& packageFilePath, const QString& sourceFilePath, bool overwrite);
/// `copyToResourcesFolder` for the package that holds the object, with the
/// file path the packages list records for it; empty outside every package.
QString copyToPackageResources(const ObjectBox& object, const QString& sourceFilePath, bool overwrite);
/// Absolute path of the name in the folder, "1-name", "2-name", ... while
/// that file exists.
QString getUniqueFilePath(const QDir& folder, const QString& fileName);

/// qCompress at zlib's default level; empty stays empty.
QByteArray compress(const QByteArray& data);
/// qUncompress; empty stays empty (and so does data that is not
/// compressed, or whose size header claims more than its stream can
/// expand to: nothing is allocated for such a claim).
QByteArray uncompress(const QByteArray& data);
/// `uncompress` of embedded data whose uncompressed byte count is known
/// (its "datalength"): empty when the data's size header claims more than
/// that count or the data does not expand to what its header says.
QByteArray uncompress(const QByteArray& data, quint64 datalength);
QByteArray compressWithLevel(const QByteArray& data, int level);
/// qUncompress of the bytes (also of empty ones), with the size header
/// checked as in `uncompress`.
QByteArray uncompressRaw(const QByteArray& data);

/// Copies the persistent members of the boxed object into the destination
/// (an object of the same class) by writing and reading its XML form; no
/// undo records. A reference to a file keeps every byte of its name, also
/// one that a package file cannot hold. False when the copy could not be
/// made, with the reason in `error` when one is given.
bool cloneThroughXml(const ObjectBox& source, Ptv::Data::ContainerStruct& destination, QString* error = nullptr);

/// True when the object is, or lies in, a graph built from a compiled
/// assembly.
bool isInCompiledGraph(const ObjectBox& object);
/// True when the object lies in a package of the packages list that is
/// held read-only: its state listener (attached on first use) has the
/// read-only bit, or the package's file is known not to be writable.
bool checkPackageState(const ObjectBox& object);

/// "/" separators and an upper-case drive letter for an absolute path.
QString normalizeFilePath(const QString& path);
/// The whole file, or empty when it is no regular file, holds more than
/// `maxBytes` (by default 64 MiB) or cannot be read.
QByteArray readFileContent(const QString& path, qint64 maxBytes = qint64(64) << 20);
/// The local date and time in ISO 8601 form.
QString currentDateTimeText();

} // namespace Ptv::MVXDataControl::DataTools

namespace Ptv::MVXDataControl {

/// A valid identifier that no element of the list (objects with an
/// "identifier" member) holds: the sanitised request (or fallback), then
/// "base_n" from the request's own unsigned number (or 1).
QString getUniqueOutputIdentifier(const QString& request, const QString& fallback,
                                  const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& list);
/// The same rule among the identifiers held (those of a run of insertions
/// into a list, see `ListInsertionRun`).
QString getUniqueOutputIdentifier(const QString& request, const QString& fallback, TakenIdentifiers& held);

} // namespace Ptv::MVXDataControl
