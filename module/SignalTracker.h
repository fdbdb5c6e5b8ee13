#pragma once

#include <memory>
#include <vector>

namespace Ptv::Module {

/// Listener-side holder of connection handles of signals with different
/// argument lists; destroying the tracker (or `clear`) disconnects them all.
class SignalTracker
{
public:
    /// Holder of one handle.
    class AbstractContainer
    {
    public:
        virtual ~AbstractContainer() = default;
    };

    template <typename T>
    class GenericContainer : public AbstractContainer
    {
    public:
        explicit GenericContainer(T held)
            : m_held(std::move(held))
        {
        }

    private:
        T m_held;
    };

    SignalTracker() = default;
    SignalTracker(const SignalTracker&) = delete;
    SignalTracker& operator=(const SignalTracker&) = delete;

    template <typename T>
    void track(T handle)
    {
        m_containers.push_back(std::make_unique<GenericContainer<T>>(std::move(handle)));
    }

    void clear() { m_containers.clear(); }
    std::size_t size() const { return m_containers.size(); }

private:
    std::vector<std::unique_ptr<AbstractContainer>> m_containers;
};

} // namespace Ptv::Module
