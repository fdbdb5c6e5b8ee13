#pragma once

#include "mvxdatacontrol/errors/ErrorMessageGetter.h"

namespace Ptv::MVXDataControl::Errors {

/// The default getter: every provider message of the object, then every
/// child's combined message, under one empty root.
class ErrorMessageGetterAllChildren : public ErrorMessageGetter
{
public:
    bool accepts(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object) const override;
    QSharedPointer<Ptv::Core::Msg> getMessage(ErrorMessageListener& listener) const override;
};

} // namespace Ptv::MVXDataControl::Errors
