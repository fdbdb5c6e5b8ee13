#pragma once

#include <utility>

#include <QString>

#include "mvxdatacontrol/errors/ErrorMessageGetter.h"

namespace Ptv::MVXData::Content {
class Parameter;
}

namespace Ptv::MVXDataControl::Errors {

/// The getter of node parameters: a constant parameter shows what the
/// default getter shows; a parameter driven by a function graph shows, in
/// place of the function's own messages, one sentence naming the node and
/// the parameter and saying whether the function holds warnings or errors.
class ErrorMessageGetterUpToParameter : public ErrorMessageGetter
{
public:
    bool accepts(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object) const override;
    QSharedPointer<Ptv::Core::Msg> getMessage(ErrorMessageListener& listener) const override;

    /// (node label, parameter label) of a parameter, from the node library's
    /// descriptions, falling back to "unknown" and the parameter's name.
    static std::pair<QString, QString> getParameterLabels(const Ptv::MVXData::Content::Parameter& parameter);
};

} // namespace Ptv::MVXDataControl::Errors
