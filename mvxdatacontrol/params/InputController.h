#pragma once

#include <cstdint>
#include <string>

#include "core/LazySignal.h"

#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerRelay.h"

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

protected:
    /// A listener on one field of the input that hands its messages to a
    /// plain function of the controller: no allocation of its own, as an
    /// input controller is built for every input a list mirror follows.
    using FieldListener = Ptv::Data::ListenerRelay<InputController>;

private:
    InputBox m_input;
    FieldListener m_identifierListener;
    FieldListener m_labelListener;
    FieldListener m_descriptionListener;
    FieldListener m_visibleIfListener;
    FieldListener m_typeListener;
    FieldListener m_defaultValueListener;
    FieldListener m_dataListener;
};

} // namespace Ptv::MVXDataControl
