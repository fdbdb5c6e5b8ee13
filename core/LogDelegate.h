#pragma once

#include <QString>

namespace Ptv::Core::Log {

/// One output of the log: receives every message the dispatcher delivers
/// and decides on its own what to print and which levels to keep.
class AbstractDelegate
{
public:
    virtual ~AbstractDelegate() = default;
    /// Level 0 information, 1 warning, 2 error; other values are passed on
    /// unchanged. The references are valid for the duration of the call.
    virtual void log(int level, const QString& category, const QString& text) = 0;
};

} // namespace Ptv::Core::Log
