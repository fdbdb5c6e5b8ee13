#pragma once

#include "data/DataPointerBox.h"
#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// One connected input of the node that holds it: the input identifier and
/// the source node and output (uids, 0 for none).
class Connection : public ContainerStruct
{
public:
    PTV_DATA_META(EntryMeta, "identifier", false);
    PTV_DATA_META(ConnRefMeta, "connRef", true);
    PTV_DATA_META(ConnRefOutputMeta, "connRefOutput", true);
    PTV_DATA_META(DisplayTypeMeta, "displayType", true);

    MetaBinder<Attribute<std::string>, EntryMeta> identifier;
    MetaBinder<Attribute<unsigned int>, ConnRefMeta> connRef;
    MetaBinder<Attribute<unsigned int>, ConnRefOutputMeta> connRefOutput;
    MetaBinder<Attribute<unsigned int>, DisplayTypeMeta> displayType;

    Connection();
    PTV_DATA_XML_NAME("connection", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// A tracked pointer to a connection (empty once it is destroyed).
using ConnectionBox = Ptv::Data::DataPointerBox<Connection>;

/// The connections of one node.
class ConnectionList : public ContainerList<Connection>
{
public:
    PTV_DATA_XML_NAME("connections", true)
};

/// The GUI connections of a compositing node.
class GUIConnectionList : public ContainerList<Connection>
{
public:
    PTV_DATA_XML_NAME("guiConnections", true)
};

} // namespace Ptv::MVXData::Content
