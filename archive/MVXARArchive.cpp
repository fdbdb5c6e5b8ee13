/*
 * Finds the numbered documents of a container and keeps the byte budget that reads from them
 * share. Opening resets the budget counters and scans the entry names; a failed scan undoes the
 * opening, so documents exist only beside an open reader. A consumer takes bytes with hold before
 * keeping them, and the running total grows until the next open.
 */
#include "archive/MVXARArchive.h"

#include <QHash>

#include "core/FileDoorQt.h"

namespace Ptv::MVXDataControl {

MVXARArchive::MVXARArchive(QIODevice* device)
    : m_reader(device)
{
    const QString fileName = Ptv::Core::FileDoorQt::fileNameOf(device);
    if (!fileName.isEmpty())
        m_fileInfo = QFileInfo(fileName);
}

MVXARArchive::MVXARArchive(const QString& path)
    : m_reader(path), m_fileInfo(path)
{
}

MVXARArchive::~MVXARArchive()
{
    m_documents.clear();
}

bool MVXARArchive::open()
{
    if (!m_reader.open())
        return false;
    m_held = 0;
    m_holdExhausted = false;
    if (!scanDocuments()) {
        m_documents.clear();
        m_reader.close();
        return false;
    }
    return true;
}

bool MVXARArchive::close()
{
    m_documents.clear();
    return m_reader.close();
}

quint64 MVXARArchive::holdBudget() const
{
    return m_holdBudget != 0 ? m_holdBudget : m_reader.memoryLimit();
}

bool MVXARArchive::canHold(quint64 bytes) const
{
    // The total is compared first so that the unsigned subtraction cannot wrap, as the budget may
    // be lowered after bytes were taken. With a budget of 100 and 90 held, 10 more fit and 11 do
    // not.
    const quint64 budget = holdBudget();
    return m_held <= budget && bytes <= budget - m_held;
}

bool MVXARArchive::hold(quint64 bytes)
{
    if (!canHold(bytes)) {
        m_holdExhausted = true;
        return false;
    }
    m_held += bytes;
    return true;
}

int MVXARArchive::getDocumentCount() const
{
    return static_cast<int>(m_documents.size());
}

MVXARDocument& MVXARArchive::getDocument(unsigned int index)
{
    return m_documents[index];
}

bool MVXARArchive::scanDocuments()
{
    m_documents.clear();
    quint32 count = 0;
    if (!m_reader.getEntryCount(count))
        return false;
    // Maps a number's value to a position in m_documents, not to a pointer, because growing the
    // vector moves its elements. "assemblies/content/01/a" creates document "01" under value 1; a
    // later "authoring/content/1/b" finds it and adds the spelling "1".
    QHash<quint32, std::size_t> byNumber;
    for (quint32 i = 0; i < count; ++i) {
        QString name;
        if (!m_reader.getEntryName(i, name))
            return false;
        const QString* root = nullptr;
        if (name.startsWith(MVXARDocument::assembliesRoot()))
            root = &MVXARDocument::assembliesRoot();
        else if (name.startsWith(MVXARDocument::authoringRoot()))
            root = &MVXARDocument::authoringRoot();
        else
            continue;
        const qsizetype slash = name.indexOf(QLatin1Char('/'), root->size());
        if (slash < 0)
            continue;
        const QString number = name.mid(root->size(), slash - root->size());
        bool ok = false;
        const quint32 value = number.toUInt(&ok, 10);
        if (number.isEmpty() || !ok)
            continue;
        const auto found = byNumber.constFind(value);
        if (found == byNumber.constEnd()) {
            byNumber.insert(value, m_documents.size());
            m_documents.emplace_back(this, number);
        } else {
            m_documents[found.value()].addSpelling(number);
        }
    }
    return true;
}

} // namespace Ptv::MVXDataControl
