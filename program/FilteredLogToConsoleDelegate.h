#pragma once

#include "core/LogDelegate.h"
#include "core/PathNames.h"
#include "program/RepeatFilter.h"

#include <QString>

#include <iostream>
#include <string>

namespace Ptv::Program {

/// Writes log messages as console lines "[LEVEL][category]text" on standard
/// error, keeping the levels chosen by the three parameters (information,
/// warning, error: 0 or 1); levels other than 0 to 2 always pass, without
/// prefix. Runs of identical lines are collapsed by a `RepeatFilter`.
template <int Info, int Warning, int Error>
class FilteredLogToConsoleDelegate : public Ptv::Core::Log::AbstractDelegate
{
public:
    void log(int level, const QString& category, const QString& text) override
    {
        if ((level == 0 && !Info) || (level == 1 && !Warning) || (level == 2 && !Error))
            return;
        QString prefix;
        switch (level) {
        case 0: prefix = QStringLiteral("[INFO]"); break;
        case 1: prefix = QStringLiteral("[WARNING]"); break;
        case 2: prefix = QStringLiteral("[ERROR]"); break;
        default: break;
        }
        const QString line = prefix + QStringLiteral("[%1]%2\n").arg(category, text);
        if (m_filter.accept(line)) {
            const std::string bytes = Ptv::Core::PathNames::shownBytes(m_filter.text());
            std::cerr.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            std::cerr.flush();
        }
    }

private:
    RepeatFilter m_filter;
};

} // namespace Ptv::Program
