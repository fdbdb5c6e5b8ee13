// The group element ("Group"): an ordered list of member names.
//
// Groups may hold many members and are edited one attach or detach per
// transaction; a copy made for an edit shares the committed list and keeps
// its changes apart until the commit folds them in (in place when the
// committed list has no other holder), so that one change costs the same
// whatever the group's size.

#include "platform/rsdk/SceneElements.h"

#include "platform/SlotPositions.h"
#include "platform/rsdk/src/SceneKinds.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace rsdk::impl {

namespace {

/// Member names in order; detached slots stay as empty texts until the
/// list is compacted.
class GroupMembers
{
public:
    // Each attach takes the slot after the last one, counting detached slots too, so slot order is
    // attach order and a name may occur several times. An empty name must not come in here,
    // because compact() would take its slot for a detached one.
    void attach(const std::string& name)
    {
        // The slot count before the push is the new member's position, so this has to run first.
        keepPosition(name, m_slots.size());
        m_slots.push_back(name);
        ++m_live;
    }
    // Removes the earliest occurrence: after attaching a, b, a, detaching a leaves b, a. False
    // when the name is not in the list.
    bool detach(const std::string& name)
    {
        const auto found = m_positions.find(name);
        if (found == m_positions.end())
            return false;
        m_slots[found->second.first].clear();
        // Once the last position is dropped the entry goes too, so count() and later detaches find
        // nothing.
        if (!found->second.dropFirst())
            m_positions.erase(found);
        --m_live;
        // Waiting until over half the slots are dead spreads the cost of compacting over the
        // detaches before it. With 100 slots the 51st detach leaves 49 live, below 50, and the
        // list shrinks to 49 slots. Lists of up to 64 slots keep their gaps until at() is called.
        if (m_slots.size() > 64 && m_live < m_slots.size() / 2)
            compact();
        return true;
    }
    std::size_t count(const std::string& name) const
    {
        const auto found = m_positions.find(name);
        return found == m_positions.end() ? 0 : found->second.count();
    }
    std::size_t size() const { return m_live; }
    // The index counts live members, which matches slots only when there are no gaps, hence the
    // compaction first. The pointer leads into m_slots and holds only until the list next changes
    // or compacts.
    const std::string* at(std::size_t index)
    {
        if (m_live != m_slots.size())
            compact();
        return index < m_slots.size() ? &m_slots[index] : nullptr;
    }

private:
    using Positions = Ptv::Platform::SlotPositions;

    void keepPosition(const std::string& name, std::size_t position)
    {
        const auto [found, added] = m_positions.try_emplace(name, Positions{position, {}, 0});
        if (!added)
            found->second.later.push_back(position);
    }

    void compact()
    {
        std::vector<std::string> slots;
        slots.reserve(m_live);
        m_positions.clear();
        m_positions.reserve(m_live);
        for (std::string& name : m_slots) {
            if (name.empty())
                continue;
            // The name is still needed as a key here, so the move out of the old slot comes after.
            keepPosition(name, slots.size());
            slots.push_back(std::move(name));
        }
        m_slots = std::move(slots);
    }

    std::vector<std::string> m_slots;
    std::unordered_map<std::string, Positions> m_positions;
    std::size_t m_live = 0;
};

// Holds a possibly shared list plus the edits not yet applied to it. m_pending keeps the edits in
// order, while m_delta and m_length sum them up so that count() and length() answer without
// folding.
class GroupElement final : public SceneKindElement
{
public:
    Element_type elementType() const override { return ELEMENT_TYPE_GROUP; }
    const std::string& typeName() const override
    {
        static const std::string name = "Group";
        return name;
    }
    std::shared_ptr<ElementData> clone() const override { return std::make_shared<GroupElement>(*this); }
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;
    void committed() override { fold(); }

    void writeLines(std::ostream& out) const override
    {
        for (const std::string& member : references())
            out << "member " << quoteSceneText(member) << "\n";
    }
    bool readLine(const std::string& keyword, SceneTokens& tokens) override
    {
        std::string member;
        if (keyword != "member" || !tokens.next(member) || member.empty() || !tokens.atEnd())
            return false;
        attach(member);
        return true;
    }
    std::vector<std::string> references() const override
    {
        // Names can only be listed from a folded list, so even this const method applies the
        // pending edits; the members it reports are the same either way.
        auto& self = const_cast<GroupElement&>(*this);
        self.fold();
        std::vector<std::string> names;
        for (std::size_t i = 0; i < m_members->size(); ++i)
            names.push_back(*m_members->at(i));
        return names;
    }

    // Adds the net pending change: two in the list and one pending detach give 2 - 1 = 1.
    std::size_t count(const std::string& name) const
    {
        const auto delta = m_delta.find(name);
        return m_members->count(name) + (delta == m_delta.end() ? 0 : delta->second);
    }
    void attach(const std::string& name)
    {
        m_pending.emplace_back(true, name);
        ++m_delta[name];
        ++m_length;
    }
    // Call only when count(name) is above zero: m_length drops here in any case, while fold()
    // ignores a detach that finds nothing.
    void detach(const std::string& name)
    {
        m_pending.emplace_back(false, name);
        --m_delta[name];
        --m_length;
    }
    std::size_t length() const
    {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(m_members->size()) + m_length);
    }
    const std::string* at(std::size_t index)
    {
        fold();
        return m_members->at(index);
    }

private:
    /// Applies the changes kept apart to a list of this payload's own.
    void fold()
    {
        if (m_pending.empty())
            return;
        // Another payload may still read this list, so it is copied before the first change; a
        // sole holder is edited in place.
        if (m_members.use_count() > 1)
            m_members = std::make_shared<GroupMembers>(*m_members);
        // Order matters: on an empty list, attach a then detach a leaves nothing, while the
        // reverse would leave a.
        for (const auto& [attached, name] : m_pending) {
            if (attached)
                m_members->attach(name);
            else
                m_members->detach(name);
        }
        m_pending.clear();
        m_delta.clear();
        m_length = 0;
    }

    std::shared_ptr<GroupMembers> m_members = std::make_shared<GroupMembers>();
    std::vector<std::pair<bool, std::string>> m_pending;
    std::unordered_map<std::string, std::ptrdiff_t> m_delta;
    std::ptrdiff_t m_length = 0;
};

class GroupView final : public ElementView<IGroup>
{
public:
    using ElementView::ElementView;

    std::int32_t attach(const char* name) override
    {
        if (!name || !editable())
            return -1;
        const std::int32_t check = checkElementName(*this, name);
        if (check != 0)
            return check;
        group().attach(name);
        return 0;
    }
    // Gives -1 for a null name or a read-only view and -2 when the name is not a member, pending
    // edits included.
    std::int32_t detach(const char* name) override
    {
        if (!name || !editable())
            return -1;
        if (group().count(name) == 0)
            return -2;
        group().detach(name);
        return 0;
    }
    std::size_t get_length() const override { return group().length(); }
    const char* get_element(std::size_t index) const override
    {
        const std::string* name = group().at(index);
        return name ? name->c_str() : nullptr;
    }

private:
    GroupElement& group() const { return static_cast<GroupElement&>(*data()); }
};

IInterface* GroupElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                   bool editable) const
{
    return new GroupView(self, name, editable);
}

} // namespace

std::shared_ptr<SceneKindElement> makeGroupElement()
{
    return std::make_shared<GroupElement>();
}

} // namespace rsdk::impl
