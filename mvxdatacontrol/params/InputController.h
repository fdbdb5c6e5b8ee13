#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <boost/any.hpp>

#include "core/LazySignal.h"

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
///
/// A list mirror builds one controller per input and most of their signals
/// are never connected, so each signal starts listening to its field of the
/// input when the first slot (or a relay) is connected to it: a controller
/// nobody watches registers nothing on its input.
class InputController
{
public:
    using InputBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>;

    /// The fields of the input whose changes a signal announces.
    enum class Field : std::uint8_t {
        Identifier,
        Label,
        Description,
        VisibleIf,
        Type,
        /// The stored default value, anything below it (`defaultChanged`).
        Default,
        /// The input itself, anything below it (`dataChanged`).
        Data,
        /// The stored default value as a tweak hears it
        /// (`TweakInputController::defaultValueChanged`).
        DefaultValue,
    };

private:
    /// The listener of one signal on its field: registered once, when the
    /// signal gets its first slot.
    class FieldListener final : public Ptv::Data::ListenerBase
    {
    public:
        FieldListener(InputController& owner, Field field)
            : m_owner(owner)
            , m_field(field)
        {
        }

        bool isOwnedByObject() const override { return false; }
        Ptv::Data::ListenerPriority priority() const override;
        std::int32_t interest() const override;
        void notify(const Ptv::Data::DataMessage& message) override;

        /// Registers on the field unless done already.
        void listen();
        bool isListening() const { return m_listening; }

    private:
        friend class InputController;
        InputController& m_owner;
        Field m_field;
        bool m_listening = false;
    };

    /// What a watched controller carries: the signals and their listeners,
    /// made when the first slot is connected to any of its signals.
    struct Watch
    {
        explicit Watch(InputController& owner);

        template <Field Which>
        auto& signal()
        {
            if constexpr (Which == Field::Identifier)
                return identifier;
            else if constexpr (Which == Field::Label)
                return label;
            else if constexpr (Which == Field::Description)
                return description;
            else if constexpr (Which == Field::VisibleIf)
                return visibleIf;
            else if constexpr (Which == Field::Type)
                return type;
            else if constexpr (Which == Field::Default)
                return defaultChanged;
            else if constexpr (Which == Field::Data)
                return data;
            else
                return defaultValue;
        }

        Ptv::Core::LazySignal<void(const QString&)> identifier;
        Ptv::Core::LazySignal<void(const QString&)> label;
        Ptv::Core::LazySignal<void(const QString&)> description;
        Ptv::Core::LazySignal<void(const QString&)> visibleIf;
        Ptv::Core::LazySignal<void()> type;
        Ptv::Core::LazySignal<void()> defaultChanged;
        Ptv::Core::LazySignal<void()> data;
        Ptv::Core::LazySignal<void(const boost::any&)> defaultValue;
        FieldListener listeners[8];
    };

public:
    /// A signal of the controller with the interface of a
    /// `Ptv::Core::LazySignal`. It costs one pointer until the first slot
    /// (or relay) is connected; from then on it listens to its field.
    template <Field Which, typename Signature>
    class FieldSignal
    {
        using Signal = Ptv::Core::LazySignal<Signature>;

    public:
        using signal_type = typename Signal::signal_type;
        using slot_type = typename Signal::slot_type;
        using extended_slot_type = typename Signal::extended_slot_type;
        using result_type = typename Signal::result_type;
        using group_type = typename Signal::group_type;

        explicit FieldSignal(InputController& owner)
            : m_owner(owner)
        {
        }
        FieldSignal(const FieldSignal&) = delete;
        FieldSignal& operator=(const FieldSignal&) = delete;

        template <typename... Args>
        boost::signals2::connection connect(Args&&... args)
        {
            return watched().connect(std::forward<Args>(args)...);
        }

        template <typename... Args>
        boost::signals2::connection connect_extended(Args&&... args)
        {
            return watched().connect_extended(std::forward<Args>(args)...);
        }

        template <typename... Args>
        result_type operator()(Args&&... args)
        {
            if (Signal* signal = existing())
                return (*signal)(std::forward<Args>(args)...);
            return result_type();
        }

        template <typename... Args>
        result_type operator()(Args&&... args) const
        {
            if (const Signal* signal = existing())
                return (*signal)(std::forward<Args>(args)...);
            return result_type();
        }

        template <auto Method, typename Owner>
        void setRelay(Owner* owner)
        {
            watched().template setRelay<Method>(owner);
        }

        void clearRelay()
        {
            if (Signal* signal = existing())
                signal->clearRelay();
        }

        template <typename T>
        void disconnect(const T& groupOrSlot)
        {
            if (Signal* signal = existing())
                signal->disconnect(groupOrSlot);
        }

        void disconnect_all_slots()
        {
            if (Signal* signal = existing())
                signal->disconnect_all_slots();
        }

        std::size_t num_slots() const
        {
            const Signal* signal = existing();
            return signal ? signal->num_slots() : 0;
        }
        bool empty() const
        {
            const Signal* signal = existing();
            return !signal || signal->empty();
        }
        bool isMade() const
        {
            const Signal* signal = existing();
            return signal && signal->isMade();
        }

        /// Whether the signal listens to its field (somebody connected).
        bool isListening() const
        {
            return m_owner.m_watch && m_owner.m_watch->listeners[int(Which)].isListening();
        }

    private:
        Signal& watched()
        {
            Watch& watch = m_owner.watch();
            watch.listeners[int(Which)].listen();
            return watch.template signal<Which>();
        }
        Signal* existing() const
        {
            return m_owner.m_watch ? &m_owner.m_watch->template signal<Which>() : nullptr;
        }

        InputController& m_owner;
    };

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

    FieldSignal<Field::Identifier, void(const QString&)> identifierChanged;
    FieldSignal<Field::Label, void(const QString&)> labelChanged;
    FieldSignal<Field::Description, void(const QString&)> descriptionChanged;
    FieldSignal<Field::VisibleIf, void(const QString&)> visibleIfConditionChanged;
    FieldSignal<Field::Type, void()> typeChanged;
    /// Something in the stored default value changed.
    FieldSignal<Field::Default, void()> defaultChanged;
    FieldSignal<Field::Data, void()> dataChanged;

protected:
    /// Announces a change of the field on its signal (a watched controller
    /// only). A derived controller with signals of its own fields announces
    /// those and hands the others on.
    virtual void onFieldMessage(Field field);

private:
    Watch& watch();
    /// Registers the listener on its field of the input (nothing when the
    /// input is gone).
    void listenToField(FieldListener& listener);

    InputBox m_input;
    std::unique_ptr<Watch> m_watch;
};

} // namespace Ptv::MVXDataControl
