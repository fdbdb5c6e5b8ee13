#pragma once

#include <functional>
#include <string>
#include <utility>

#include <QSharedPointer>

#include "core/Msg.h"
#include "data/BaseObject.h"
#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/errors/ErrorReports.h"

namespace Ptv::MVXDataControl::Errors {

/// Base of the checks that look at one field of one kind of content object:
/// it watches the field of every content object it is attached to, checks
/// it again on every data message about it (subject to the filter), and
/// hands the result to the error message listener of the message target
/// under the provider's key. One process-wide instance per check serves
/// every object of its kind; it keeps no per-object state.
template <typename Content, typename Field>
class SingleDataErrorProvider
{
public:
    using Filter = std::function<bool(const Field*, const Ptv::Data::ModificationItem*)>;

    SingleDataErrorProvider(std::string providerName, Filter filter)
        : m_providerName(std::move(providerName))
        , m_filter(std::move(filter))
    {
        m_bridge.connect(this, &SingleDataErrorProvider::onDataMessage);
    }
    virtual ~SingleDataErrorProvider() = default;
    SingleDataErrorProvider(const SingleDataErrorProvider&) = delete;
    SingleDataErrorProvider& operator=(const SingleDataErrorProvider&) = delete;

    /// The watched field of a content object.
    virtual Field* getField(Content* content) = 0;
    /// The object whose listener receives the messages; the field itself
    /// unless a provider says otherwise.
    virtual Ptv::Data::BaseObject* getMessageTarget(Content* content) { return getField(content); }
    /// The check of a field: a report tree, or null for nothing to report.
    virtual QSharedPointer<Ptv::Core::Msg> check(Field* field) = 0;

    /// Starts watching the content object's field and checks it at once.
    void attach(Content* content)
    {
        Field* field = getField(content);
        if (!field)
            return;
        // An object that comes back into the tree (an undone removal) is
        // handed over again: one registration is enough.
        if (!field->hasListener(&m_bridge))
            field->addListener(m_bridge);
        report(getMessageTarget(content), check(field));
    }
    /// The same for an object offered by the notifier (ignored unless it is
    /// a `Content`).
    void attach(Ptv::Data::BaseObject* object)
    {
        if (auto* content = dynamic_cast<Content*>(object))
            attach(content);
    }

    /// Checks the content object now and reports the result.
    void recheck(Content* content)
    {
        if (!content || !content->isAttachedToRoot())
            return;
        if (Field* field = getField(content))
            report(getMessageTarget(content), check(field));
    }

    const std::string& providerName() const { return m_providerName; }

protected:
    void report(Ptv::Data::BaseObject* target, QSharedPointer<Ptv::Core::Msg> result)
    {
        reportProviderMessages(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(target), std::move(result),
                               m_providerName);
    }

private:
    void onDataMessage(const Ptv::Data::DataMessage& message)
    {
        Field* field = nearest<Field>(message.object.get());
        if (!field || !field->isAttachedToRoot())
            return;
        if (m_filter) {
            bool accepted = false;
            for (const Ptv::Data::ModificationItem* item : message.items) {
                if (m_filter(field, item)) {
                    accepted = true;
                    break;
                }
            }
            if (!accepted)
                return;
        }
        Content* content = nearest<Content>(field);
        if (!content)
            return;
        report(getMessageTarget(content), check(field));
    }

    /// The object itself when it is a T, else its nearest ancestor that is.
    template <typename T>
    static T* nearest(Ptv::Data::BaseObject* object)
    {
        for (Ptv::Data::BaseObject* current = object; current; current = current->parent()) {
            if (auto* found = dynamic_cast<T*>(current))
                return found;
        }
        return nullptr;
    }

    std::string m_providerName;
    Filter m_filter;
    Ptv::Data::ListenerBridge<9, 159> m_bridge;
};

} // namespace Ptv::MVXDataControl::Errors
