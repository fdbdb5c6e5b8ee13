#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/LazySignal.h"

#include <QPointer>
#include <QSharedPointer>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "data/ListenerDeaf.h"
#include "mvxdatacontrol/errors/ErrorData.h"

namespace Ptv::Core {
class Msg;
}

namespace Ptv::Data {
class BaseObject;
class DataMessage;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl::Errors {

class ErrorMessageGetter;
class ErrorMgr;

/// The validation results of one data object: one message per provider key,
/// and the combined result (`ErrorData`) of those messages and of the
/// results of the listeners of the objects below it. Listeners form a tree
/// of their own that mirrors the content tree (the parent of a listener is
/// the listener of the nearest ancestor object that has one, up to the
/// listener of the packages list); a changed result is passed on to the
/// parent. Created on demand, owned by its object and destroyed with it.
///
/// With an error manager registered, a stale listener waits in the
/// manager's queue for its timer; without one it brings itself up to date
/// at once, on every change.
class ErrorMessageListener : public Ptv::Data::ListenerDeaf
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;
    using MessageVisitor = std::function<bool(const std::string&, const QSharedPointer<const Ptv::Core::Msg>&)>;

    /// The object's listener, or null.
    static ErrorMessageListener* find(const Ptv::Data::BaseObject* object);
    static ErrorMessageListener* find(const ObjectBox& object);
    /// The object's listener, created and registered on it when it has none;
    /// null for a null object (and, for the boxed form, for an object
    /// outside the live tree).
    static ErrorMessageListener* getOrCreate(Ptv::Data::BaseObject* object);
    static ErrorMessageListener* getOrCreate(const ObjectBox& object);

    ~ErrorMessageListener() override;
    ErrorMessageListener(const ErrorMessageListener&) = delete;
    ErrorMessageListener& operator=(const ErrorMessageListener&) = delete;

    /// Stores one provider's result under its key (a null message removes
    /// the key's entry); logs it when it holds a warning or an error.
    void setMessage(QSharedPointer<Ptv::Core::Msg> message, const std::string& providerKey);
    /// The current combined result; brought up to date first when no error
    /// manager is present. When a slot of that update's announcement ended
    /// the listener, the answer is no data, in storage of the thread that
    /// outlives the listener (valid until that thread's next such answer):
    /// callers copy it.
    std::optional<ErrorData>& getErrorData();
    /// Recomputes the combined result; true when it changed. Asked again
    /// while it runs (a child brought up to date on the way invalidates its
    /// parent), the running update evaluates once more instead.
    bool update();
    /// Marks the result stale: queued in the error manager, or recomputed at
    /// once without one.
    void invalidate();
    /// Calls the visitor with every provider message (key order), stopping
    /// when it answers false, then with every child's combined message (an
    /// empty key; the answers are not consulted). The messages and children
    /// are those of the start: a visitor may store messages or delete
    /// objects, and a child that is gone or has moved elsewhere meanwhile is
    /// left out; the visit ends when the listener itself is gone.
    void visitMessages(MessageVisitor visitor);
    /// Highest type among the own messages and the children's results.
    int getChildrenMaxMsgType();

    ErrorMessageListener* getParent() const { return m_parent; }
    /// Whether at least one provider message is stored (children do not
    /// count).
    bool hasMessages() const { return !m_providerMessages.empty(); }
    bool isUpToDate() const { return m_upToDate; }
    const ObjectBox& getData() const { return m_data; }
    /// The stored message of a provider key, or null.
    QSharedPointer<Ptv::Core::Msg> getProviderMessage(const std::string& providerKey) const;

    /// Moves the listener under another parent (or none); a listener placed
    /// between a parent and some of its children takes those children over.
    void setParent(ErrorMessageListener* parent);
    void addChild(ErrorMessageListener* child) { child->setParent(this); }
    void removeChild(ErrorMessageListener* child);
    /// Gives every child, in order, the listener as new parent.
    void setParentOfChildren(ErrorMessageListener* parent);
    /// Searches the parent again and moves there.
    void updateParent();
    /// The listener of the nearest packages list at or above the object,
    /// created when missing; null when that is the object itself or the
    /// object is not attached.
    ErrorMessageListener* getRootListener();
    void invalidateParent();
    void forEachChild(const std::function<void(ErrorMessageListener*)>& function) const;
    std::size_t childCount() const { return m_children.size(); }

    /// Emitted with the object after the combined result changed.
    Ptv::Core::LazySignal<void(const ObjectBox&)> messageChanged;
    /// Emitted when the object is about to be deleted (the listener has left
    /// the listener tree already).
    Ptv::Core::LazySignal<void()> aboutToBeDeleted;

private:
    friend class ErrorMgr;
    friend class ErrorMgrImpl;

    using ListenerBox = Ptv::Data::DataPointerBox<ErrorMessageListener>;

    explicit ErrorMessageListener(Ptv::Data::BaseObject* object);
    /// The parent search and the first evaluation, once the listener is
    /// registered on its object.
    void init();
    /// The parent the search of the construction finds now.
    ErrorMessageListener* findParentListener();
    /// A listener that left the tree (its object was taken out and brought
    /// back, say) takes its place in the listener tree again.
    void reattach();
    bool isManagerPresent() const;
    /// The combined result of the messages and the children now (empty when
    /// this listener is gone after the getter ran).
    std::optional<ErrorData> computeErrorData();
    bool setErrorData(std::optional<ErrorData> data);
    /// Tracked pointers to the children, in order: what a walk that calls
    /// out goes through.
    std::vector<ListenerBox> childSnapshot() const;
    void onDataMessage(const Ptv::Data::DataMessage& message) override;
    /// Leaves the listener tree: the children go to the parent.
    void detach(bool evaluate);
    void appendChild(ErrorMessageListener* child);
    void takeOutChild(ErrorMessageListener* child);
    void logMessage(const Ptv::Core::Msg& message) const;

    ObjectBox m_data;
    QPointer<ErrorMgr> m_errorMgr;
    std::optional<ErrorData> m_errorData;
    bool m_upToDate = true;
    /// Set while `update` runs.
    bool m_updating = false;
    std::shared_ptr<ErrorMessageGetter> m_getter;
    std::map<std::string, QSharedPointer<Ptv::Core::Msg>> m_providerMessages;
    Ptv::Data::ListenerBridge<8, 4> m_bridge;
    bool m_bridgeRegistered = false;

    ErrorMessageListener* m_parent = nullptr;
    std::list<ErrorMessageListener*> m_children;
    /// Where the listener stands in its parent's children.
    std::list<ErrorMessageListener*>::iterator m_positionInParent;
    /// Order of attachment to the current parent (ordering of takeovers).
    std::uint64_t m_attachOrder = 0;
    /// The children by every object between a child's object and this
    /// listener's object, so that a listener placed in between finds the
    /// children it takes over without scanning its siblings.
    std::unique_ptr<std::unordered_map<const Ptv::Data::BaseObject*, std::unordered_set<ErrorMessageListener*>>>
        m_childIndex;
    /// The keys under which the listener stands in its parent's index.
    std::vector<const Ptv::Data::BaseObject*> m_indexKeys;

    /// Set while the listener waits in the error manager's queue, with its
    /// place in the queue.
    bool m_queued = false;
    std::uint32_t m_queueDepth = 0;
    std::uint64_t m_queueOrder = 0;
};

} // namespace Ptv::MVXDataControl::Errors
