#include "mvxdatacontrol/graph/BaseFuncDataModifier.h"

#include "core/LifeGuard.h"
#include "mvxdatacontrol/graph/FuncDataListener.h"

namespace Ptv::MVXDataControl {

BaseFuncDataModifier::BaseFuncDataModifier() = default;

BaseFuncDataModifier::~BaseFuncDataModifier()
{
    setFuncDataListener(nullptr);
    // A slot of that last announcement may have set another listener: the
    // modifier follows nothing past its end all the same.
    m_connection.disconnect();
}

void BaseFuncDataModifier::setFuncDataListener(FuncDataListener* listener)
{
    // The pointer alone does not say that it is the listener followed: a
    // listener destroyed meanwhile may have left its address to a new one,
    // which must be followed. A live connection tells.
    if (listener == m_listener && (!listener || m_connection.connected()))
        return;
    const std::uint64_t call = ++m_calls;
    if (m_listener) {
        const Ptv::Core::LifeGuard alive(m_life);
        valueChanged();
        // A slot may have destroyed the modifier, or set a listener again:
        // that newer call stands.
        if (!alive || m_calls != call)
            return;
        m_connection.disconnect();
    }
    m_listener = listener;
    if (!listener)
        return;
    // Ended by this modifier's destructor, or with the listener's signal.
    m_connection = listener->dataChanged.connect([this] { valueChanged(); });
    valueChanged();
}

} // namespace Ptv::MVXDataControl
