#pragma once

// The entry through which every check hands its result for one data object
// to that object's error message listener, the helpers the checks build
// their report trees with, and the display names of value types that
// messages use.

#include <string>

#include <QSharedPointer>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Core {
class Msg;
}

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {
struct ConnectorTypeRecord;
}

namespace Ptv::MVXDataControl::Errors {

/// Stores a provider's result for the object under the provider key: a
/// non-null message replaces what the key held (the object's listener is
/// created when it has none and lies in the live tree); a null message
/// removes the key's entry and never creates a listener.
void reportProviderMessages(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object,
                            QSharedPointer<Ptv::Core::Msg> message, const std::string& providerKey);

/// The display text of a connector type: the record's own text when its
/// kind is not 0, else the names of its type flags joined with "%1 or %2".
QString getTypeDisplayName(const ConnectorTypeRecord& record);

/// Adds a child message of the text and type to the report (created as an
/// empty root first when null) and returns it; nothing, and null, for an
/// empty text.
QSharedPointer<Ptv::Core::Msg> appendMessage(QSharedPointer<Ptv::Core::Msg>& report, const QString& text, int type);
/// Adds the child to the report (created as an empty root first when null);
/// nothing for a null child. Returns the child.
QSharedPointer<Ptv::Core::Msg> appendChildMessage(QSharedPointer<Ptv::Core::Msg>& report,
                                                  const QSharedPointer<Ptv::Core::Msg>& child);

} // namespace Ptv::MVXDataControl::Errors
