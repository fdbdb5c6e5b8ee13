#include "mvxdatacontrol/behavior/NamedObjectWatch.h"

#include <utility>

#include "data/BaseObject.h"
#include "data/ModificationItem.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"

namespace Ptv::MVXDataControl::Behavior {

namespace {

/// The list the URL's last item is looked for in: the items of the package
/// or of the folder the segments before it name, or null.
Ptv::Data::BaseObject* searchedList(Ptv::Data::BaseObject* root, const QString& url)
{
    UrlTools::ParsedUrl parsed;
    if (!UrlTools::parseUrl(url, parsed) || parsed.empty())
        return nullptr;
    // The segments before the last, the last one's query items (the
    // package's among them) on the new last; an empty path names the
    // package itself.
    UrlTools::UrlSegment last = parsed.back();
    parsed.pop_back();
    last.path.clear();
    last.fragment = QString();
    if (parsed.empty())
        parsed.push_back(last);
    else
        parsed.back().queryItems = last.queryItems;
    QString holderUrl;
    UrlTools::toString(parsed, holderUrl);
    Ptv::Data::BaseObject* holder = UrlTools::getBoxesFromUrl(root, holderUrl).get();
    if (auto* package = dynamic_cast<Ptv::MVXData::Content::Package*>(holder))
        return &package->content;
    if (auto* group = dynamic_cast<Ptv::MVXData::Content::Group*>(holder))
        return &group->content;
    return nullptr;
}

} // namespace

NamedObjectWatch::NamedObjectWatch(std::function<void()> changed, Ptv::Data::ListenerPriority priority)
    : m_changed(std::move(changed))
    , m_listener(*this, priority)
{
}

NamedObjectWatch::~NamedObjectWatch()
{
    clear();
}

void NamedObjectWatch::watch(Ptv::Data::BaseObject* object)
{
    hear(object ? object->parent() : nullptr);
}

void NamedObjectWatch::hear(Ptv::Data::BaseObject* siblings)
{
    if (siblings == m_siblings.get() && siblings)
        return;
    clear();
    if (!siblings)
        return;
    siblings->addListener(m_listener);
    m_siblings.reset(siblings);
}

void NamedObjectWatch::follow(Ptv::Data::BaseObject* named, Ptv::Data::BaseObject* root, const QString& url)
{
    if (named && named->parent())
        watch(named);
    else if (!named && !m_siblings && root && !url.isEmpty())
        hear(searchedList(root, url));
    m_named.reset(named);
}

void NamedObjectWatch::clear()
{
    m_named.reset();
    if (Ptv::Data::BaseObject* siblings = m_siblings.get())
        siblings->removeListener(&m_listener);
    m_siblings.reset();
}

void NamedObjectWatch::onSiblingsChanged(const Ptv::Data::DataMessage& message)
{
    if (message.has(Ptv::Data::MessageKind::AboutToBeDeleted))
        return;
    constexpr std::int32_t listChanges = Ptv::Data::MessageKind::ChildrenInserted
                                         | Ptv::Data::MessageKind::ChildrenRemoved | Ptv::Data::MessageKind::ChildMoved;
    if (!(message.kind & listChanges)) {
        // A change deeper in an item: only a change of one of an item's
        // own attributes (its identifier among them) may rename it, not an
        // edit of one of its lists.
        const Ptv::Data::BaseObject* siblings = m_siblings.get();
        bool own = false;
        for (const Ptv::Data::ModificationItem* item : message.items) {
            if (!item || !item->object || item->type != Ptv::Data::ModificationItem::AttributeChanged)
                continue;
            const Ptv::Data::BaseObject* owner = item->object->parent();
            own = own || (owner && owner->parent() == siblings);
        }
        if (!own)
            return;
    }
    m_changed();
}

} // namespace Ptv::MVXDataControl::Behavior
