#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "core/FileDoor.h"

namespace Ptv::Core {
class FilePathMgr;
class UrlAliases;
} // namespace Ptv::Core

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

/// Writes the package to a package file. Every file reference (converter
/// flag 1) is written relative to the file's folder when it names an
/// existing file, then turned into an alias URL through the alias with the
/// longest folder holding it, or else made relative by the file-path rule
/// (a default rule, both modes relative, when none is given); "?himself"
/// and URLs with a scheme are written unchanged.
///
/// The document goes to a temporary file beside the target that replaces
/// the target only once it has been written completely, so a failed save
/// leaves an existing file as it was. False, with an error in the log
/// category "PackageExporter", when the folder cannot be created, the file
/// cannot be opened or the document cannot be written. `beforePlacing`,
/// when set, is called once the file is complete, right before it is put
/// at the target (see Ptv::Core::FileDoor::BeforePlacing).
bool writePackage(const Ptv::MVXData::Content::Package& package, const QString& filePath,
                  const Ptv::Core::UrlAliases& aliases, std::shared_ptr<Ptv::Core::FilePathMgr> filePathMgr = {},
                  const Ptv::Core::FileDoor::BeforePlacing& beforePlacing = {});

/// The document `writePackage` saves, in memory, its file references
/// written for a file at `resolvedFile` (a path through no link, as the
/// reader resolves the file's own): for a writer that puts the file in
/// place by its own road. False with the reason when the document cannot
/// be written.
bool packageDocument(const Ptv::MVXData::Content::Package& package, const QString& resolvedFile,
                     const Ptv::Core::UrlAliases& aliases, std::shared_ptr<Ptv::Core::FilePathMgr> filePathMgr,
                     QByteArray& document, QString& reason);

} // namespace Ptv::MVXDataControl
