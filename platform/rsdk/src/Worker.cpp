#include "platform/rsdk/src/Worker.h"

namespace rsdk::impl {

Worker::~Worker()
{
    std::deque<Task> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_tasks);
    }
    m_changed.notify_all();
    dropped.clear();
    if (!m_thread.joinable())
        return;
    if (onWorkerThread())
        m_thread.detach(); // the last holder let go from a task: nothing is left to run
    else
        m_thread.join();
}

void Worker::post(const void* owner, std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back({owner, std::move(task)});
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { loop(); });
            m_threadId = m_thread.get_id();
        }
    }
    m_changed.notify_all();
}

void Worker::cancel(const void* owner)
{
    std::deque<Task> dropped;
    std::unique_lock lock(m_mutex);
    for (auto task = m_tasks.begin(); task != m_tasks.end();) {
        if (task->owner == owner) {
            dropped.push_back(std::move(*task));
            task = m_tasks.erase(task);
        } else {
            ++task;
        }
    }
    if (!onWorkerThread())
        m_changed.wait(lock, [&] { return !(m_busy && m_running == owner); });
    lock.unlock();
    dropped.clear(); // what the tasks held goes outside the lock
}

void Worker::drain()
{
    std::unique_lock lock(m_mutex);
    if (onWorkerThread())
        return;
    m_changed.wait(lock, [&] { return m_tasks.empty() && !m_busy; });
}

void Worker::loop()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
        if (m_tasks.empty())
            return; // stopping
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_busy = true;
        m_running = task.owner;
        lock.unlock();
        task.run();
        task.run = nullptr; // what the task held goes before it counts as done
        lock.lock();
        m_busy = false;
        m_running = nullptr;
        m_changed.notify_all();
    }
}

} // namespace rsdk::impl
