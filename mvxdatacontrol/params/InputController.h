#pragma once

#include <cstdint>
#include <string>

#include "core/LazySignal.h"

#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::MVXData::Content {
class ParamInput;
}

namespace Ptv::MVXDataControl {

/// Controller of one graph input: read access to its fields, six undoable
/// text edits, and signals for changes of its identifier, label,
/// description, visibility condition, type, default value and of anything
/// below it. Base of the entry (image) and tweak (value) input controllers.
class InputController
{
public:
    using InputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>;

    explicit InputController(const InputBox& input);
    virtual ~InputController();
    InputController(const InputController&) = delete;
    InputController& operator=(const InputController&) = delete;

    /// Changes the input's type as an undoable edit.
    virtual void setType(unsigned int type) = 0;

    std::uint32_t getUid() const;
    QString getIdentifier() const;
    const std::string& getIdentifierStdString() const;
    QString getLabel() const;
    QString getDescription() const;
    QString getUserTags() const;
    QString getGroup() const;
    QString getVisibleIfCondition() const;
    unsigned int getType() const;
    const InputBox& getInput() const { return m_input; }

    /// "Debug: set identifier of entry": the text made a valid identifier,
    /// unique among the graph's inputs.
    void setIdentifier(const QString& identifier);
    void setLabel(const QString& label);
    void setDescription(const QString& description);
    void setUserTags(const QString& tags);
    void setGroup(const QString& group);
    void setVisibleIfCondition(const QString& condition);

    Ptv::Core::LazySignal<void(const QString&)> identifierChanged;
    Ptv::Core::LazySignal<void(const QString&)> labelChanged;
    Ptv::Core::LazySignal<void(const QString&)> descriptionChanged;
    Ptv::Core::LazySignal<void(const QString&)> visibleIfConditionChanged;
    Ptv::Core::LazySignal<void()> typeChanged;
    /// Something in the stored default value changed.
    Ptv::Core::LazySignal<void()> defaultChanged;
    Ptv::Core::LazySignal<void()> dataChanged;

private:
    InputBox m_input;
    Ptv::Data::ListenerBridge<2, 2> m_identifierListener;
    Ptv::Data::ListenerBridge<7, 2> m_labelListener;
    Ptv::Data::ListenerBridge<7, 2> m_descriptionListener;
    Ptv::Data::ListenerBridge<7, 2> m_visibleIfListener;
    Ptv::Data::ListenerBridge<7, 2> m_typeListener;
    Ptv::Data::ListenerBridge<7, 25> m_defaultValueListener;
    Ptv::Data::ListenerBridge<7, 1> m_dataListener;
};

} // namespace Ptv::MVXDataControl
