#pragma once

#include <cstddef>
#include <cstdint>

namespace Ptv::MVXDataControl {

/// Tells whether the data may have changed since a moment: it holds the
/// id of the last modification started and, inside a running modification,
/// its id and the number of edits it had recorded (numbers drawn for
/// invalidation passes or new controllers change nothing). Controllers keep answers read from
/// the data beside a stamp and read the data again once it is no longer
/// current (a modification began, or the running one recorded an edit).
class ModificationStamp
{
public:
    /// Stamps the present moment.
    void take();
    /// Forgets the moment: the stamp is not current until taken again.
    void clear() { m_taken = false; }
    /// Whether nothing may have changed the data since the stamp was taken.
    bool isCurrent() const;

private:
    std::uint64_t m_modification = 0;
    std::uint64_t m_context = 0;
    std::size_t m_items = 0;
    bool m_taken = false;
};

} // namespace Ptv::MVXDataControl
