#pragma once

#include <QSet>
#include <QtGlobal>

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// The uids in use in one package document, for the format updaters that
/// create nodes: the value of every "uid" element of the document, of any
/// kind, read on first use. New uids come from the process-wide uid
/// generator (its clock and counter).
class DocumentUids
{
public:
    explicit DocumentUids(const UpdaterDocument& document);

    /// Reads the uids of the document, on the first call only.
    void load();
    bool contains(quint32 uid);
    /// A uid that is neither 0 nor in use; it is not added.
    quint32 generateUid();
    void add(quint32 uid);

private:
    const UpdaterDocument& m_document;
    bool m_loaded = false;
    QSet<quint32> m_uids;
};

} // namespace Ptv::MVXDataControl
