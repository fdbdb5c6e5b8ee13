#pragma once

// Library-wide state: the one live instance, the scripted results and the
// live object count.

#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace rsdk::impl {

class Instance;

class Library
{
public:
    static Library& get();

    /// The live instance with a new reference, made when there is none.
    Instance* instance();
    /// The live instance without a new reference, or null.
    Instance* currentInstance();
    /// Called by the instance's destructor.
    void forget(const Instance* instance);

    void script(const std::string& operation, int code);
    void clearScripts();
    /// The next scripted code of the operation, consumed; false when none.
    bool takeScript(const std::string& operation, int& code);

private:
    std::mutex m_mutex;
    Instance* m_instance = nullptr;
    std::map<std::string, std::deque<int>> m_scripts;
};

} // namespace rsdk::impl
