#pragma once

#include <QString>

namespace Ptv::Program {

/// Collapses runs of identical console lines: the first line of a run is let
/// through, up to 100 further copies are held back, and the number held back
/// is reported in front of the next line that is let through.
class RepeatFilter
{
public:
    static constexpr int MaxSuppressed = 100;

    /// True when something is to be written for this line now.
    bool accept(const QString& line);
    /// After an accepting call: the line, preceded by the repetition summary
    /// when one is pending.
    QString text();

private:
    QString m_lastLine;
    int m_suppressed = 0;
    bool m_summaryPending = false;
    int m_reported = 0;
    QString m_output;
};

} // namespace Ptv::Program
