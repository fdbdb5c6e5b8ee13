/*
 * Gathers the messages a listener visits, its own first and then its children's, as children of a
 * new root without text.
 */
#include "mvxdatacontrol/errors/ErrorMessageGetterAllChildren.h"

#include "core/Msg.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;

bool ErrorMessageGetterAllChildren::accepts(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>&) const
{
    return true;
}

QSharedPointer<Msg> ErrorMessageGetterAllChildren::getMessage(ErrorMessageListener& listener) const
{
    QSharedPointer<Msg> result;
    listener.visitMessages([&result](const std::string&, const QSharedPointer<const Msg>& message) {
        if (!message)
            return true;
        // The root is made only for the first real message, so that a listener without messages
        // yields null instead of an empty tree.
        if (!result)
            result = QSharedPointer<Msg>::create();
        // Shared, not copied: the combined tree holds the very messages.
        result->addChild(qSharedPointerConstCast<Msg>(message));
        return true;
    });
    return result;
}

} // namespace Ptv::MVXDataControl::Errors
