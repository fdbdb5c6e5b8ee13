#pragma once

#include <vector>

#include <QFileInfo>
#include <QString>

#include "archive/MVXARDocument.h"
#include "archive/SevenZipReader.h"

class QIODevice;

namespace Ptv::MVXDataControl {

/// One compiled archive (".mvxar"): a 7z container of numbered documents,
/// each holding compiled assemblies with their XML descriptions and an
/// optional "metadata.json". `open` reads the container's table of contents
/// and finds the documents; their contents are read through them.
class MVXARArchive
{
public:
    /// Reads the caller's device (not owned; it must outlive the archive).
    explicit MVXARArchive(QIODevice* device);
    /// Reads the file at the path.
    explicit MVXARArchive(const QString& path);
    ~MVXARArchive();
    MVXARArchive(const MVXARArchive&) = delete;
    MVXARArchive& operator=(const MVXARArchive&) = delete;

    /// Opens the container and finds the documents; false when it is not a
    /// readable 7z archive or already open. True also without documents.
    bool open();
    /// Drops the documents and closes the container; false when not open.
    bool close();

    int getDocumentCount() const;
    /// The document at the index; the caller keeps it below the count.
    MVXARDocument& getDocument(unsigned int index);
    /// The archive file's information (empty for a device that is no file).
    const QFileInfo& fileInfo() const { return m_fileInfo; }

    /// The container reader the documents read through.
    Ptv::Archive::SevenZipReader& reader() { return m_reader; }

private:
    bool scanDocuments();

    Ptv::Archive::SevenZipReader m_reader;
    QFileInfo m_fileInfo;
    std::vector<MVXARDocument> m_documents;
};

} // namespace Ptv::MVXDataControl
