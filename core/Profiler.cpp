/*
 * Keeps start times in a table of the calling thread, so begin and end need no lock but must run
 * on the same thread to pair up. The static functions look the registered profiler up at each call
 * and pass the name on to it.
 */
#include "core/Profiler.h"

#include "core/ComponentsTable.h"

#include <map>

namespace Ptv::Core {

namespace {

using Clock = std::chrono::steady_clock;
using Measurements = std::map<std::string, Clock::time_point>;

// Running measurements of the calling thread, per profiler.
std::map<const Profiler*, Measurements>& threadTable()
{
    thread_local std::map<const Profiler*, Measurements> table;
    return table;
}

} // namespace

Profiler::~Profiler() = default;

void Profiler::begin(const std::string& name)
{
    threadTable()[this].try_emplace(name, Clock::now());
}

void Profiler::end(const std::string& name)
{
    // Unlike operator[], find adds no entry for a profiler that has none on this thread.
    const auto table = threadTable().find(this);
    if (table == threadTable().end())
        return;
    const auto running = table->second.find(name);
    if (running == table->second.end())
        return;
    const Clock::duration elapsed = Clock::now() - running->second;
    // Removed before report, so that report may begin the same name again.
    table->second.erase(running);
    report(name, elapsed);
}

void Profiler::startMeasure(const char* name)
{
    if (!name)
        return;
    if (const QSharedPointer<Profiler> profiler = ComponentsTable::getComponent<Profiler>())
        profiler->begin(name);
}

void Profiler::stopMeasure(const char* name)
{
    if (!name)
        return;
    if (const QSharedPointer<Profiler> profiler = ComponentsTable::getComponent<Profiler>())
        profiler->end(name);
}

} // namespace Ptv::Core
