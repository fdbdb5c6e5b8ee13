#pragma once

#include "core/LazySignal.h"

#include "data/ListenerDeaf.h"
#include "mvxdatacontrol/graph/SubGraphChangeDesc.h"

namespace Ptv::MVXDataControl {

/// The one listener an instance node's data carries (and deletes with
/// itself) to announce that what the node instances changed.
class SubGraphListener : public Ptv::Data::ListenerDeaf
{
public:
    SubGraphListener();
    ~SubGraphListener() override;

    /// The object's listener, attached when it has none; null for null.
    static SubGraphListener* getOrAttach(Ptv::Data::BaseObject* object);
    /// The object's listener, or null.
    static SubGraphListener* find(const Ptv::Data::BaseObject* object);

    Ptv::Core::LazySignal<void(const SubGraphChangeDesc&)> subGraphChanged;
};

} // namespace Ptv::MVXDataControl
