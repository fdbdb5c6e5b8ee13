/*
 * Keeps the process-wide state: a pointer to the live instance, the scripted results and the
 * object counter. One mutex guards the pointer and the scripts, and scripted codes leave their
 * queue in the order they were added.
 */
#include "platform/rsdk/src/Library.h"

#include "platform/rsdk/src/Instance.h"
#include "platform/rsdk/src/Object.h"

namespace rsdk::impl {

std::atomic<std::size_t>& liveObjects()
{
    static std::atomic<std::size_t> count{0};
    return count;
}

Library& Library::get()
{
    static Library library;
    return library;
}

Instance* Library::instance()
{
    std::lock_guard lock(m_mutex);
    if (m_instance)
        m_instance->retain();
    else
        m_instance = new Instance();
    return m_instance;
}

Instance* Library::currentInstance()
{
    std::lock_guard lock(m_mutex);
    return m_instance;
}

void Library::forget(const Instance* instance)
{
    std::lock_guard lock(m_mutex);
    if (m_instance == instance)
        m_instance = nullptr;
}

void Library::script(const std::string& operation, int code)
{
    std::lock_guard lock(m_mutex);
    m_scripts[operation].push_back(code);
}

void Library::clearScripts()
{
    std::lock_guard lock(m_mutex);
    m_scripts.clear();
}

bool Library::takeScript(const std::string& operation, int& code)
{
    std::lock_guard lock(m_mutex);
    auto found = m_scripts.find(operation);
    if (found == m_scripts.end() || found->second.empty())
        return false;
    code = found->second.front();
    found->second.pop_front();
    return true;
}

} // namespace rsdk::impl
