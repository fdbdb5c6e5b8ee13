#include "mvxdatacontrol/errors/ErrorMessageListener.h"

#include <algorithm>
#include <utility>

#include <QScopeGuard>

#include "core/ComponentsTable.h"
#include "core/Log.h"
#include "core/Msg.h"
#include "data/BaseObject.h"
#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/errors/ErrorMessageGetterAllChildren.h"
#include "mvxdatacontrol/errors/ErrorMgr.h"
#include "mvxdatacontrol/errors/ErrorTexts.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
using Ptv::Data::BaseObject;

namespace {

/// Attachment counter: the order in which listeners joined their parents.
std::uint64_t nextAttachOrder()
{
    static std::uint64_t counter = 0;
    return ++counter;
}

/// Whether `ancestor` stands above `object` (the object itself excluded).
bool listenerObjectIsAbove(const BaseObject* ancestor, const BaseObject* object)
{
    if (!ancestor || !object)
        return false;
    for (const BaseObject* current = object->parent(); current; current = current->parent()) {
        if (current == ancestor)
            return true;
    }
    return false;
}

} // namespace

// ---- Lookup -----------------------------------------------------------------

ErrorMessageListener* ErrorMessageListener::find(const BaseObject* object)
{
    if (!object)
        return nullptr;
    const std::size_t count = object->listenerCount();
    for (std::size_t i = 0; i < count; ++i) {
        if (auto* listener = dynamic_cast<ErrorMessageListener*>(object->listenerAt(i)))
            return listener;
    }
    return nullptr;
}

ErrorMessageListener* ErrorMessageListener::find(const ObjectBox& object)
{
    return find(object.get());
}

ErrorMessageListener* ErrorMessageListener::getOrCreate(BaseObject* object)
{
    if (!object)
        return nullptr;
    if (ErrorMessageListener* existing = find(object))
        return existing;
    auto* listener = new ErrorMessageListener(object);
    // Registered before the parent search, so that nothing the search sets
    // off can give the object a second listener.
    object->addListener(*listener);
    // The first evaluation announces: a slot may delete the object.
    const ListenerBox created(listener);
    listener->init();
    return created.get();
}

ErrorMessageListener* ErrorMessageListener::getOrCreate(const ObjectBox& object)
{
    BaseObject* target = object.get();
    if (!target || !target->isAttachedToRoot())
        return nullptr;
    return getOrCreate(target);
}

// ---- Life -------------------------------------------------------------------

ErrorMessageListener::ErrorMessageListener(BaseObject* object)
    : m_data(object)
{
    m_errorMgr = Ptv::Core::ComponentsTable::getComponent<ErrorMgr>().data();
    m_bridge.connect(this, &ErrorMessageListener::onDataMessage);
    if (object && object->isAttachedToRoot()) {
        object->addListener(m_bridge);
        m_bridgeRegistered = true;
        if (isManagerPresent())
            m_getter = m_errorMgr->getErrorMessageGetter(m_data);
    }
    if (!m_getter)
        m_getter = std::make_shared<ErrorMessageGetterAllChildren>();
}

void ErrorMessageListener::init()
{
    BaseObject* object = m_data.get();
    ErrorMessageListener* parent = nullptr;
    if (object && object->isAttachedToRoot())
        parent = findParentListener();
    const ListenerBox self(this);
    setParent(parent);
    if (!self)
        return;
    m_upToDate = false;
    if (isManagerPresent())
        m_errorMgr->enqueue(this);
    else
        update();
}

ErrorMessageListener::~ErrorMessageListener()
{
    // Destroyed with its object (whose tree may be going as a whole): the
    // listener leaves the tree without evaluating anything now.
    detach(false);
    if (isManagerPresent())
        m_errorMgr->dequeue(this);
    m_bridgeRegistered = false;
}

bool ErrorMessageListener::isManagerPresent() const
{
    return !m_errorMgr.isNull();
}

ErrorMessageListener* ErrorMessageListener::findParentListener()
{
    BaseObject* object = m_data.get();
    if (!object || !object->isAttachedToRoot())
        return nullptr;
    for (BaseObject* ancestor = object->parent(); ancestor; ancestor = ancestor->parent()) {
        if (ErrorMessageListener* found = find(ancestor))
            return found;
    }
    return getRootListener();
}

ErrorMessageListener* ErrorMessageListener::getRootListener()
{
    BaseObject* object = m_data.get();
    if (!object || !object->isAttachedToRoot())
        return nullptr;
    BaseObject* root = dynamic_cast<Ptv::MVXData::Content::PackagesList*>(object)
                           ? object
                           : Ptv::Data::findParent<Ptv::MVXData::Content::PackagesList>(object->parent());
    if (!root || root == object)
        return nullptr;
    return getOrCreate(root);
}

void ErrorMessageListener::reattach()
{
    BaseObject* object = m_data.get();
    if (!object || !object->isAttachedToRoot() || m_parent || object->isRoot())
        return;
    if (!m_bridgeRegistered || !object->hasListener(&m_bridge)) {
        object->addListener(m_bridge);
        m_bridgeRegistered = true;
    }
    ErrorMessageListener* parent = findParentListener();
    const ListenerBox self(this);
    const ListenerBox target(parent);
    if (parent)
        parent->reattach();
    if (self && (!parent || target))
        setParent(parent);
}

// ---- Messages -----------------------------------------------------------------

void ErrorMessageListener::setMessage(QSharedPointer<Msg> message, const std::string& providerKey)
{
    BaseObject* object = m_data.get();
    if (!object || !object->isAttachedToRoot())
        return;
    const auto found = m_providerMessages.find(providerKey);
    if (found == m_providerMessages.end() && !message)
        return;
    // An object that was taken out of the tree and brought back (an undone
    // removal) reports again through a listener that had left the tree.
    reattach();
    if (message) {
        logMessage(*message);
        if (found == m_providerMessages.end())
            m_providerMessages.emplace(providerKey, std::move(message));
        else
            found->second = std::move(message);
    } else {
        m_providerMessages.erase(found);
    }
    invalidate();
}

QSharedPointer<Msg> ErrorMessageListener::getProviderMessage(const std::string& providerKey) const
{
    const auto found = m_providerMessages.find(providerKey);
    return found == m_providerMessages.end() ? QSharedPointer<Msg>() : found->second;
}

void ErrorMessageListener::logMessage(const Msg& message) const
{
    const int type = message.getMaxMsgType();
    int level = -1;
    if (type == Msg::Warning)
        level = Ptv::Core::Log::WarningLevel;
    else if (type == Msg::Error)
        level = Ptv::Core::Log::ErrorLevel;
    if (level < 0)
        return;
    // One line per stored message, whatever its shape: the lines of the
    // tree are joined, and package text can start no line of its own.
    QStringList lines = message.toStringList(0);
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    if (lines.isEmpty())
        return;
    const QString url = UrlTools::getObjectUrl(m_data.get());
    Ptv::Core::Log::log(QStringLiteral("ErrorMgr"), level,
                        toLogLine(url + QStringLiteral(": ") + lines.join(QStringLiteral(" | "))));
}

std::optional<ErrorData>& ErrorMessageListener::getErrorData()
{
    if (isManagerPresent() || m_upToDate)
        return m_errorData;
    // The update announces: a slot may delete the object, and this listener
    // with it. The answer is then no data, kept where it outlives the
    // listener.
    const ListenerBox self(this);
    update();
    if (self)
        return m_errorData;
    thread_local std::optional<ErrorData> gone;
    gone.reset();
    return gone;
}

bool ErrorMessageListener::update()
{
    // Asked again while it runs (a child brought up to date on the way
    // invalidates this listener): the running update evaluates once more.
    if (m_upToDate || m_updating)
        return false;
    // The getter, the children's updates and the announcements may delete
    // the object, and this listener with it.
    const ListenerBox self(this);
    m_updating = true;
    const auto done = qScopeGuard([this, &self] {
        if (self)
            m_updating = false;
    });
    bool changed = false;
    while (!m_upToDate) {
        m_upToDate = true;
        std::optional<ErrorData> result = computeErrorData();
        if (!self)
            return changed;
        // Something changed during the evaluation: evaluated again before
        // anything is announced.
        if (!m_upToDate)
            continue;
        if (setErrorData(std::move(result)))
            changed = true;
        if (!self)
            return changed;
    }
    return changed;
}

std::optional<ErrorData> ErrorMessageListener::computeErrorData()
{
    BaseObject* object = m_data.get();
    if (!object || !object->isAttachedToRoot())
        return {};
    const ListenerBox self(this);
    // Held: the getter may outlive this listener's end.
    const std::shared_ptr<ErrorMessageGetter> getter = m_getter;
    const QSharedPointer<Msg> combined = getter->getMessage(*this);
    if (!self || !combined)
        return {};
    auto wrapper = QSharedPointer<Msg>::create();
    wrapper->addChild(combined);
    ErrorData data(wrapper);
    // The identity is built from the children's identities: a listener with
    // many children does not walk all their trees.
    ErrorData::KnownIdentities known;
    for (ErrorMessageListener* child : m_children) {
        if (child->m_errorData && child->m_errorData->message)
            known.insert(child->m_errorData->message.get(), child->m_errorData->getHash());
    }
    data.setHash(ErrorData::computeIdentity(wrapper.get(), known.isEmpty() ? nullptr : &known));
    return data;
}

bool ErrorMessageListener::setErrorData(std::optional<ErrorData> data)
{
    if (!data && !m_errorData)
        return false;
    if (data && m_errorData && data->getHash() == m_errorData->getHash())
        return false;
    if (data)
        m_errorData = std::move(data);
    else
        m_errorData.reset();
    // Copies: the parent's update and the slots may delete the object, and
    // this listener with it, while the slots after it still read the box.
    const ObjectBox object = m_data;
    const ListenerBox self(this);
    invalidateParent();
    if (!self)
        return true;
    messageChanged(object);
    return true;
}

void ErrorMessageListener::invalidate()
{
    m_upToDate = false;
    if (isManagerPresent())
        m_errorMgr->enqueue(this);
    else
        update();
}

void ErrorMessageListener::invalidateParent()
{
    if (m_parent)
        m_parent->invalidate();
}

void ErrorMessageListener::visitMessages(MessageVisitor visitor)
{
    // The visitor and the children's updates may store or remove messages
    // and delete objects (and their listeners, this one included): the walk
    // goes over copies, and over tracked pointers to the children.
    const ListenerBox self(this);
    const std::vector<std::pair<std::string, QSharedPointer<const Msg>>> own(m_providerMessages.begin(),
                                                                              m_providerMessages.end());
    for (const auto& [key, message] : own) {
        const bool more = visitor(key, message);
        if (!self || !more)
            return;
    }
    static const std::string noKey;
    const std::vector<ListenerBox> children = childSnapshot();
    for (const ListenerBox& box : children) {
        // Gone, or moved under another listener, meanwhile.
        if (!box || box->m_parent != this)
            continue;
        if (!box->isManagerPresent() && !box->m_upToDate) {
            box->update();
            if (!self)
                return;
            if (!box || box->m_parent != this)
                continue;
        }
        if (!box->m_errorData)
            continue;
        const QSharedPointer<const Msg> message = box->m_errorData->message;
        visitor(noKey, message);
        if (!self)
            return;
    }
}

int ErrorMessageListener::getChildrenMaxMsgType()
{
    int result = 0;
    visitMessages([&result](const std::string&, const QSharedPointer<const Msg>& message) {
        if (!message)
            return true;
        const int type = message->getMaxMsgType();
        if (type >= result)
            result = type;
        return result != Msg::Error;
    });
    return result;
}

// ---- The listener tree ----------------------------------------------------------

void ErrorMessageListener::setParent(ErrorMessageListener* parent)
{
    if (parent == m_parent)
        return;
    // Without an error manager every invalidation evaluates and announces at
    // once: a slot may delete this listener, the new parent or a child to
    // take over, or place this listener elsewhere first (that newer move
    // stands).
    const ListenerBox self(this);
    const ListenerBox target(parent);
    if (ErrorMessageListener* old = m_parent) {
        old->takeOutChild(this);
        old->invalidate();
        if (!self || m_parent || (parent && !target))
            return;
    }
    if (!parent)
        return;
    // Children of the new parent that lie below this listener's object come
    // under this listener, in the order they were attached. The parent is
    // taken once this listener stands in its list.
    std::vector<ErrorMessageListener*> candidates;
    if (parent->m_childIndex && m_data) {
        const auto found = parent->m_childIndex->find(m_data.get());
        if (found != parent->m_childIndex->end())
            candidates.assign(found->second.begin(), found->second.end());
    }
    if (!candidates.empty()) {
        std::sort(candidates.begin(), candidates.end(),
                  [](const ErrorMessageListener* a, const ErrorMessageListener* b) {
                      return a->m_attachOrder < b->m_attachOrder;
                  });
        const std::vector<ListenerBox> takenOver(candidates.begin(), candidates.end());
        for (const ListenerBox& child : takenOver) {
            if (child && child.get() != this && child->m_parent == parent
                && listenerObjectIsAbove(m_data.get(), child->m_data.get()))
                child->setParent(this);
            if (!self || !target || m_parent)
                return;
        }
    }
    m_parent = parent;
    parent->appendChild(this);
    parent->invalidate();
}

void ErrorMessageListener::appendChild(ErrorMessageListener* child)
{
    m_children.push_back(child);
    child->m_positionInParent = std::prev(m_children.end());
    child->m_attachOrder = nextAttachOrder();
    child->m_indexKeys.clear();
    const BaseObject* stop = m_data.get();
    const BaseObject* childObject = child->m_data.get();
    if (!childObject)
        return;
    if (!m_childIndex)
        m_childIndex =
            std::make_unique<std::unordered_map<const BaseObject*, std::unordered_set<ErrorMessageListener*>>>();
    for (const BaseObject* current = childObject->parent(); current && current != stop; current = current->parent()) {
        (*m_childIndex)[current].insert(child);
        child->m_indexKeys.push_back(current);
    }
}

void ErrorMessageListener::takeOutChild(ErrorMessageListener* child)
{
    if (child->m_parent != this)
        return;
    m_children.erase(child->m_positionInParent);
    child->m_positionInParent = {};
    if (m_childIndex) {
        for (const BaseObject* key : child->m_indexKeys) {
            const auto found = m_childIndex->find(key);
            if (found == m_childIndex->end())
                continue;
            found->second.erase(child);
            if (found->second.empty())
                m_childIndex->erase(found);
        }
    }
    child->m_indexKeys.clear();
    child->m_parent = nullptr;
}

void ErrorMessageListener::removeChild(ErrorMessageListener* child)
{
    if (child && child->m_parent == this) {
        takeOutChild(child);
        invalidate();
    }
}

void ErrorMessageListener::setParentOfChildren(ErrorMessageListener* parent)
{
    // Each move evaluates and announces without an error manager: a slot
    // may delete a child, this listener or the new parent.
    const ListenerBox self(this);
    const ListenerBox target(parent);
    const std::vector<ListenerBox> children = childSnapshot();
    for (const ListenerBox& child : children) {
        if (!self || (parent && !target))
            return;
        if (child && child->m_parent == this)
            child->setParent(parent);
    }
}

void ErrorMessageListener::updateParent()
{
    setParent(findParentListener());
}

std::vector<ErrorMessageListener::ListenerBox> ErrorMessageListener::childSnapshot() const
{
    std::vector<ListenerBox> children;
    children.reserve(m_children.size());
    for (ErrorMessageListener* child : m_children)
        children.emplace_back(child);
    return children;
}

void ErrorMessageListener::forEachChild(const std::function<void(ErrorMessageListener*)>& function) const
{
    // The function may change the tree: a child that is gone or has moved
    // elsewhere meanwhile is left out, and the walk ends with this listener.
    const Ptv::Data::DataPointerBox<const ErrorMessageListener> self(this);
    const std::vector<ListenerBox> children = childSnapshot();
    for (const ListenerBox& child : children) {
        if (!self)
            return;
        if (child && child->m_parent == this)
            function(child.get());
    }
}

void ErrorMessageListener::detach(bool evaluate)
{
    if (evaluate) {
        const ListenerBox self(this);
        setParentOfChildren(m_parent);
        if (self)
            setParent(nullptr);
        return;
    }
    // Quiet form: the tree is fixed up, the listeners concerned are marked
    // stale (and queued when a manager runs), nothing is evaluated now.
    const std::vector<ErrorMessageListener*> children(m_children.begin(), m_children.end());
    ErrorMessageListener* parent = m_parent;
    if (parent)
        parent->takeOutChild(this);
    for (ErrorMessageListener* child : children) {
        takeOutChild(child);
        if (parent) {
            child->m_parent = parent;
            parent->appendChild(child);
        }
    }
    if (parent) {
        parent->m_upToDate = false;
        if (parent->isManagerPresent())
            parent->m_errorMgr->enqueue(parent);
    }
}

void ErrorMessageListener::onDataMessage(const Ptv::Data::DataMessage& message)
{
    if (!message.has(Ptv::Data::MessageKind::AboutToBeDeleted) || message.object.get() != m_data.get())
        return;
    const ListenerBox self(this);
    detach(true);
    if (!self)
        return;
    if (isManagerPresent())
        m_errorMgr->dequeue(this);
    aboutToBeDeleted();
}

} // namespace Ptv::MVXDataControl::Errors
