#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Ptv::MVXDataControl {

class MVXARArchive;
class MVXASMDocument;

/// One numbered document of a compiled archive: the entries below
/// "assemblies/content/<number>/". A small value, valid while its archive is
/// open. Documents are told apart by the number's value; every spelling met
/// in the archive ("01" and "1") is read as part of the one document, named
/// by the spelling met first.
class MVXARDocument
{
public:
    /// One member of a document's "metadata.json": a key and the entry it
    /// names, relative to the document.
    struct MetadataDictEntry
    {
        QString key;
        QString path;
        /// The entry exists and its bytes were read.
        bool found = false;
        QByteArray data;
    };
    using MetadataDict = std::shared_ptr<std::vector<std::shared_ptr<MetadataDictEntry>>>;
    /// (entry name of the ".mvxasm", the assembly with its description).
    using AssemblyList = QList<QPair<QString, std::shared_ptr<MVXASMDocument>>>;

    MVXARDocument(MVXARArchive* archive, const QString& id);

    /// The document number as spelled first in the archive.
    const QString& id() const { return m_id; }
    /// Every spelling of the number met in the archive, in entry order.
    const QStringList& spellings() const { return m_spellings; }
    void addSpelling(const QString& spelling);

    /// Appends one pair per assembly of the document whose description is
    /// there, reads, parses and matches the assembly's header. Only the
    /// header of an assembly is read; it and the description count in the
    /// archive's budget of bytes held, an entry beyond it as one that
    /// cannot be read. True when every assembly was read; otherwise false,
    /// with the ".mvxasm" entry names of those that could not be read in
    /// `failures` (when given) and the sound ones still appended.
    bool readAssemblies(AssemblyList& assemblies, QStringList* failures = nullptr) const;
    /// Reads the document's "metadata.json": one record per member, sorted
    /// by key. The pointer (passed empty) stays empty when no member was
    /// read. False when an entry name cannot be read or the JSON is not
    /// valid or has more than 1024 members; a "metadata.json" that cannot be
    /// extracted counts as absent. An entry named by several members is
    /// extracted once, its bytes shared; each member's bytes count in the
    /// archive's budget of bytes held, a member beyond it counting as an
    /// entry that cannot be extracted.
    bool readMetadataDict(MetadataDict& dict) const;
    /// The first ".xml" right below the document whose root is
    /// "mvxdescription", as a description-only record; null when none.
    std::shared_ptr<MVXASMDocument> findDescription() const;
    /// The package files (".mvx") stored with the document, parsed.
    bool readSourcePackages(QList<QPair<QString, QDomDocument>>& packages) const;

    /// "assemblies/content/"
    static const QString& assembliesRoot();
    /// "authoring/content/"
    static const QString& authoringRoot();

private:
    bool startsWithPrefix(const QString& name, QString* prefix = nullptr) const;
    /// Calls the visitor with the index and name of each entry of the archive
    /// until it answers false; false when the entries cannot be listed.
    bool visitEntries(const std::function<bool(quint32 index, const QString& name)>& visitor) const;

    MVXARArchive* m_archive;
    QString m_id;
    QStringList m_spellings;
};

} // namespace Ptv::MVXDataControl
