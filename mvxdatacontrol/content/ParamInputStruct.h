#pragma once

#include <map>
#include <string>

#include <boost/any.hpp>

#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class CompNode;
class ParamInput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXData::Desc {
struct Parameter;
}

namespace Ptv::MVXDataControl {

/// Plain copy of one graph input parameter (identifier, description, uid,
/// value type, typed default value, user tags, visibility condition, label,
/// group, GUI properties and connectability), passed by value between
/// controllers and commands. The default widget is flattened into the GUI
/// properties: its name under "editorID", each option under its own name.
class ParamInputStruct
{
public:
    /// GUI properties sorted by key (bytes).
    using GuiProperties = std::map<std::string, QString>;

    ParamInputStruct() = default;
    ParamInputStruct(const ParamInputStruct&) = default;
    ParamInputStruct& operator=(const ParamInputStruct&) = default;
    /// Takes every field; the source's default value and properties are
    /// left empty.
    ParamInputStruct(ParamInputStruct&& other) noexcept;
    ParamInputStruct& operator=(ParamInputStruct&& other) noexcept;
    ~ParamInputStruct() = default;

    /// Copy of the parameter the box refers to (an empty record for an
    /// empty box).
    explicit ParamInputStruct(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>& input);
    /// Record of a node-library parameter description: value-type bits of
    /// its type only, its default, its properties with its editor, and the
    /// "parameters" property of a drop-down integer.
    explicit ParamInputStruct(const Ptv::MVXData::Desc::Parameter& description);

    const QString& identifier() const { return m_identifier; }
    const QString& description() const { return m_description; }
    unsigned int uid() const { return m_uid; }
    unsigned int type() const { return m_type; }
    const boost::any& defaultValue() const { return m_defaultValue; }
    const QString& usertags() const { return m_usertags; }
    const QString& visibleIf() const { return m_visibleIf; }
    const QString& label() const { return m_label; }
    const QString& group() const { return m_group; }
    const GuiProperties& guiProperties() const { return m_guiProperties; }
    GuiProperties& guiProperties() { return m_guiProperties; }
    bool isConnectable() const { return m_isConnectable; }

    void setIdentifier(QString identifier) { m_identifier = std::move(identifier); }
    void setDescription(QString description) { m_description = std::move(description); }
    void setUid(unsigned int uid) { m_uid = uid; }
    void setType(unsigned int type) { m_type = type; }
    /// Swaps the value in; the old one is freed.
    void setDefaultValue(boost::any value);
    void setUsertags(QString usertags) { m_usertags = std::move(usertags); }
    void setVisibleIf(QString visibleIf) { m_visibleIf = std::move(visibleIf); }
    void setLabel(QString label) { m_label = std::move(label); }
    void setGroup(QString group) { m_group = std::move(group); }
    void setIsConnectable(bool connectable) { m_isConnectable = connectable; }

    /// Equal texts, type, connectability and properties (the uid is not
    /// compared) and equal default values under the type: exact numbers (a
    /// NaN is never equal), colours with their spot colour, texts. Values
    /// that do not hold what the type calls for are unequal unless both are
    /// empty.
    bool operator==(const ParamInputStruct& other) const;
    bool operator!=(const ParamInputStruct& other) const { return !(*this == other); }

private:
    QString m_identifier;
    QString m_description;
    unsigned int m_uid = 0;
    unsigned int m_type = 0;
    boost::any m_defaultValue;
    QString m_usertags;
    QString m_visibleIf;
    QString m_label;
    QString m_group;
    GuiProperties m_guiProperties;
    bool m_isConnectable = false;
};

/// The record of a parameter of a node in a graph: the instanced graph's
/// input of that identifier for an instance node, else the node library's
/// description; its type resolved to one value type against the node (a
/// colour output picks FLOAT4, a greyscale one FLOAT1, none FLOAT1) and its
/// default the parameter's current value in that type (empty when it does
/// not convert). An empty record for a node that is gone or has no such
/// parameter.
ParamInputStruct paramInputStructOfNodeParameter(const std::string& identifier,
                                                 const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node);

/// The first GUI property whose key or text a package cannot store as it
/// is (`isStorableText`), named for a message ("the widget option
/// \"min\""); empty when it can store them all.
QString unstorablePropertyOf(const ParamInputStruct::GuiProperties& properties);
/// The first field of the record whose text or value a package cannot
/// store as it is (`isStorableText`, `isStorableValue`), named for a
/// message ("the label"); empty when it can store them all. Every road
/// that writes a record into a package asks it first.
QString unstorableFieldOf(const ParamInputStruct& record);
/// A new parameter filled from the record; the caller owns it.
Ptv::MVXData::Content::ParamInput* paramInputFromStruct(const ParamInputStruct& record);
/// Fills a parameter that is not in a package yet, without undo records.
void fillParamInputFromStruct(Ptv::MVXData::Content::ParamInput& input, const ParamInputStruct& record);
/// Writes the record into a parameter of a package as undoable changes of
/// the running modification. Members the record does not carry are left.
void updateParamInputFromStruct(const ParamInputStruct& record, Ptv::MVXData::Content::ParamInput& input,
                                Ptv::Data::ModificationContext& context);

} // namespace Ptv::MVXDataControl
