#pragma once

#include <cstdint>
#include <string>

#include <boost/signals2/signal.hpp>

#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerBase.h"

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

    boost::signals2::signal<void(const QString&)> identifierChanged;
    boost::signals2::signal<void(const QString&)> labelChanged;
    boost::signals2::signal<void(const QString&)> descriptionChanged;
    boost::signals2::signal<void(const QString&)> visibleIfConditionChanged;
    boost::signals2::signal<void()> typeChanged;
    /// Something in the stored default value changed.
    boost::signals2::signal<void()> defaultChanged;
    boost::signals2::signal<void()> dataChanged;

protected:
    /// A listener on one field of the input that hands its messages to a
    /// plain function of the controller: no allocation of its own, as an
    /// input controller is built for every input a list mirror follows.
    class FieldListener : public Ptv::Data::ListenerBase
    {
    public:
        using Handler = void (*)(InputController& controller, const Ptv::Data::DataMessage& message);

        FieldListener(InputController& controller, Ptv::Data::ListenerPriority priority, std::int32_t interest,
                      Handler handler)
            : m_controller(controller)
            , m_handler(handler)
            , m_priority(priority)
            , m_interest(interest)
        {
        }

        bool isOwnedByObject() const override { return false; }
        Ptv::Data::ListenerPriority priority() const override { return m_priority; }
        std::int32_t interest() const override { return m_interest; }
        void notify(const Ptv::Data::DataMessage& message) override { m_handler(m_controller, message); }

    private:
        InputController& m_controller;
        Handler m_handler;
        Ptv::Data::ListenerPriority m_priority;
        std::int32_t m_interest;
    };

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
