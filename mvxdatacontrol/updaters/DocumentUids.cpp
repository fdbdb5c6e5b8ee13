/*
 * Collects a document's uids into a set once, then answers lookups and draws new uids against that
 * set.
 */
#include "mvxdatacontrol/updaters/DocumentUids.h"

#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

DocumentUids::DocumentUids(const UpdaterDocument& document)
    : m_document(document)
{
}

void DocumentUids::load()
{
    if (m_loaded)
        return;
    const QList<UpdaterElement> elements = m_document.elementsByTagName(QStringLiteral("uid"));
    m_uids.reserve(elements.size());
    // Text that is no decimal number enters the set as 0.
    for (const UpdaterElement& element : elements)
        m_uids.insert(FormatUpdaterDom::getValue(element).toUInt(nullptr, 10));
    m_loaded = true;
}

bool DocumentUids::contains(quint32 uid)
{
    load();
    return m_uids.contains(uid);
}

quint32 DocumentUids::generateUid()
{
    load();
    return Ptv::MVXData::UidGenerator::draw([this](std::uint32_t candidate) { return m_uids.contains(candidate); });
}

// Works before the first load as well, since loading only inserts and never clears.
void DocumentUids::add(quint32 uid)
{
    m_uids.insert(uid);
}

} // namespace Ptv::MVXDataControl
