#pragma once

#include "data/BaseObject.h"
#include "mvxdatacontrol/io/DataNotifier.h"

namespace Ptv::MVXDataControl {

/// Notifier functor that attaches one process-wide, shared P to every
/// accepted object (`P::appliesTo`); it keeps no per-object state. The
/// shared instance is `P::instance()` when P offers one, else one instance
/// per P kept here, destroyed at exit. Like `DataDynamicFactory`, it is
/// called only for the kinds of object `P::objectKinds` names, if given.
template <typename P>
class DataStaticFactory : public DataNotifier::Functor
{
public:
    DataStaticFactory()
        : DataNotifier::Functor(DataNotifier::behaviourKinds<P>())
    {
    }

    void operator()(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context) override
    {
        if (!P::appliesTo(object))
            return;
        P& shared = sharedInstance();
        if constexpr (requires { shared.attach(object, context); })
            shared.attach(object, context);
        else
            shared.attach(object);
    }

    static P& sharedInstance()
    {
        if constexpr (requires { P::instance(); }) {
            return P::instance();
        } else {
            static P instance;
            return instance;
        }
    }
};

} // namespace Ptv::MVXDataControl
