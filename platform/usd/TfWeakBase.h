#pragma once

#include <atomic>
#include <memory>

namespace Ptv::Usd {

/// Base of objects that weak pointers may watch: the object shares a small
/// liveness record with every `TfWeakPtr` to it and clears it when it dies.
/// Neither copying nor assignment hands the record on.
class TfWeakBase
{
public:
    TfWeakBase()
        : m_alive(std::make_shared<std::atomic<bool>>(true))
    {
    }
    TfWeakBase(const TfWeakBase&)
        : TfWeakBase()
    {
    }
    TfWeakBase& operator=(const TfWeakBase&) { return *this; }
    ~TfWeakBase() { m_alive->store(false); }

    /// The liveness record weak pointers keep.
    const std::shared_ptr<std::atomic<bool>>& GetLivenessRecord() const { return m_alive; }

private:
    std::shared_ptr<std::atomic<bool>> m_alive;
};

} // namespace Ptv::Usd
