#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

#include <QObject>
#include "core/LazySignal.h"
#include <boost/signals2/trackable.hpp>

namespace Ptv::MVXDataControl {

/// A rendering result that a host keeps in a `GraphRenderCache`.
class GraphRenderResult
{
public:
    virtual ~GraphRenderResult() = default;
    /// Bytes the result holds, for the host's accounting.
    virtual std::size_t memorySize() const = 0;
    /// Whether the other result shows the same thing.
    virtual bool equals(const GraphRenderResult& other) const = 0;
};

/// The last rendering result of one rendered object seen through one
/// instance path, with the stamps that tell whether it is current: a host
/// takes a request stamp when it asks for a rendering, the cache takes a
/// value stamp when a result is stored and an invalidation stamp when the
/// result is dropped. Stamps come from the modification counter, so later
/// stamps are larger.
class GraphRenderCache : public QObject, public boost::signals2::trackable
{
public:
    /// None, a result owned by the cache, or a shared one.
    using Value = std::variant<std::monostate, std::unique_ptr<GraphRenderResult>, std::shared_ptr<GraphRenderResult>>;

    GraphRenderCache();
    ~GraphRenderCache() override;

    /// Emitted when the value changed or was dropped.
    Ptv::Core::LazySignal<void()> changed;

    /// Stores a result (a stamp is taken in every case); emits `changed`
    /// unless it equals the one held (owned results by `equals`, shared
    /// ones by pointer).
    void setValue(Value&& value);
    /// Drops the result (taking an invalidation stamp); emits `changed` when
    /// there was one.
    void clear();
    const Value& getValue() const { return m_value; }
    bool hasValue() const { return !std::holds_alternative<std::monostate>(m_value); }

    /// Takes a new request stamp (a host starting a rendering).
    std::uint64_t takeRequestStamp();
    void setRequestStamp(std::uint64_t stamp) { m_requestStamp = stamp; }
    std::uint64_t getRequestStamp() const { return m_requestStamp; }
    std::uint64_t getValueStamp() const { return m_valueStamp; }
    std::uint64_t getInvalidationStamp() const { return m_invalidationStamp; }

    /// A value is held and invalidation < request < value.
    bool isUpToDate() const;
    bool needsUpdate() const { return !isUpToDate(); }

private:
    friend class GraphRenderCacheListener;
    /// Drops the result for an invalidation.
    void invalidate();

    Value m_value;
    std::uint64_t m_requestStamp = 0;
    std::uint64_t m_valueStamp = 0;
    std::uint64_t m_invalidationStamp = 0;
};

} // namespace Ptv::MVXDataControl
