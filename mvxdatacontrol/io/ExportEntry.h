#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace Ptv::MVXDataControl {

/// One file of an export: where it comes from, where its copy goes, and the
/// entries of the files it refers to. Held through shared pointers, since
/// several entries may refer to one file; the owner is the entry that first
/// referred to it (none for the exported package).
class ExportEntry
{
public:
    using SPtr = std::shared_ptr<ExportEntry>;

    explicit ExportEntry(const QString& path);

    /// The absolute, cleaned form in which entries hold and compare paths;
    /// empty for an empty path.
    static QString absoluteCleaned(const QString& path);

    /// Appends the child unless a child with the same source file path is
    /// there; true when it appended. Children are added only through here.
    bool addChild(const SPtr& child);
    /// The entry of the list whose source file path is the path; null when
    /// none.
    static SPtr findChild(const QList<SPtr>& entries, const QString& path);

    /// Absolute, cleaned form of the source; empty for an empty source.
    QString sourceFilePath() const;
    QString sourceFileName() const;
    /// The source file name up to its first ".".
    QString sourceBaseName() const;
    /// Absolute, cleaned form of the destination; empty while unassigned.
    QString destinationFilePath() const;
    QString destinationFolder() const;
    /// The folder beside the copy, named by the source base name followed by
    /// ".resources", that receives the resource files of a copied package.
    QString resourcesFolder() const;

    ExportEntry* owner = nullptr;
    /// Whether the file is a package, as what refers to it names it (the
    /// input, a dependency), whatever its name: its references are followed
    /// and its copy is written from the package. Otherwise the file's bytes
    /// are copied.
    bool package = false;
    /// Set at construction.
    const QString source;
    QString destination;
    QList<SPtr> children;

private:
    QString m_sourceFilePath;
    /// The source file paths of the children (a package may refer to
    /// thousands of files).
    QSet<QString> m_childPaths;
};

} // namespace Ptv::MVXDataControl
