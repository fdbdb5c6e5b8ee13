/*
 * Remembers the last line let through and counts its copies; `text` belongs right after an
 * accepting `accept`, before the next call changes that state.
 */
#include "program/RepeatFilter.h"

namespace Ptv::Program {

bool RepeatFilter::accept(const QString& line)
{
    // At the limit a copy passes: of 102 equal lines the 1st and the 102nd are written, the latter
    // below "repeated 100 more times".
    if (line == m_lastLine && m_suppressed < MaxSuppressed) {
        m_summaryPending = false;
        m_reported = 0;
        ++m_suppressed;
        return false;
    }
    m_lastLine = line;
    if (m_suppressed > 0) {
        m_reported = m_suppressed;
        m_summaryPending = true;
    } else {
        m_summaryPending = false;
    }
    m_suppressed = 0;
    return true;
}

QString RepeatFilter::text()
{
    if (!m_summaryPending)
        return m_lastLine;
    m_output = QStringLiteral("   ... (repeated %1 more times)\n").arg(m_reported) + m_lastLine;
    return m_output;
}

} // namespace Ptv::Program
