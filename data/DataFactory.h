#pragma once

#include <QObject>
#include <QStringView>

namespace Ptv::Data {

class BaseObject;

/// Component that creates data objects from XML element names for the XML
/// data reader, for children that their container cannot create itself.
/// Registered in the component table; asked in registration order.
class DataFactory : public QObject
{
public:
    DataFactory() = default;
    ~DataFactory() override;

    /// A new object for the element name, owned by the caller, or null when
    /// this factory does not know the name. The container is the list or
    /// union being read.
    virtual BaseObject* create(const BaseObject* container, QStringView elementName) const = 0;
};

} // namespace Ptv::Data
