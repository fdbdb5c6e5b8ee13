#pragma once

#include <QSharedPointer>

#include "data/DataPointerBox.h"

namespace Ptv::Core {
class Msg;
}

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl::Errors {

class ErrorMessageListener;

/// The strategy that turns what an error message listener holds (its
/// providers' messages and its children's results) into the one message that
/// stands for its data object. Chosen once per listener; stateless and
/// shared.
class ErrorMessageGetter
{
public:
    virtual ~ErrorMessageGetter();
    /// Whether the getter is meant for the object.
    virtual bool accepts(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object) const = 0;
    /// The combined message, null when the object has nothing to show.
    virtual QSharedPointer<Ptv::Core::Msg> getMessage(ErrorMessageListener& listener) const = 0;
};

} // namespace Ptv::MVXDataControl::Errors
