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

    /// Bounds the bytes that the records read from the documents hold
    /// together (assembly headers, descriptions, metadata entries): one
    /// budget for everything an import reads, from `open` to `close`. By
    /// default the reader's memory limit.
    void setHoldBudget(quint64 bytes) { m_holdBudget = bytes; }
    quint64 holdBudget() const;
    /// Whether the bytes fit in what is left of the budget.
    bool canHold(quint64 bytes) const;
    /// Takes the bytes from the budget; false, taking nothing and noting
    /// that the budget ran out, when they do not fit.
    bool hold(quint64 bytes);
    /// The bytes taken so far.
    quint64 heldBytes() const { return m_held; }
    /// Whether a `hold` was refused since `open`.
    bool isHoldBudgetExhausted() const { return m_holdExhausted; }

private:
    bool scanDocuments();

    Ptv::Archive::SevenZipReader m_reader;
    QFileInfo m_fileInfo;
    std::vector<MVXARDocument> m_documents;
    /// 0: the reader's memory limit.
    quint64 m_holdBudget = 0;
    quint64 m_held = 0;
    bool m_holdExhausted = false;
};

} // namespace Ptv::MVXDataControl
