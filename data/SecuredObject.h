#pragma once

#include <cstdint>

namespace Ptv::Data {

class DataPointerBoxBase;

/// Start of a record that a derived class keeps outside its object, made
/// when first needed. While the record is attached, the object's list of
/// tracked pointers starts here instead of in the object, so that the object
/// spends one word on both.
struct SecuredRecord
{
    DataPointerBoxBase* boxHead = nullptr;
};

/// An object that knows every tracked pointer (`DataPointerBox`) referring
/// to it and empties them all when it dies, so that tracked pointers never
/// dangle. Data objects, listeners and modification contexts derive from it.
class SecuredObject
{
public:
    SecuredObject() = default;
    /// A copy is a new object: it starts with no tracked pointers.
    SecuredObject(const SecuredObject&) {}
    SecuredObject& operator=(const SecuredObject&) { return *this; }
    virtual ~SecuredObject();

protected:
    /// The attached record, null when there is none.
    SecuredRecord* securedRecord() const
    {
        const auto bits = reinterpret_cast<std::uintptr_t>(m_boxHead);
        return (bits & kRecordTag) != 0 ? reinterpret_cast<SecuredRecord*>(bits & ~kRecordTag) : nullptr;
    }
    /// Attaches the record in place of the attached one (null: detaches it).
    /// The tracked pointers move to the new head; the record previously
    /// attached is left with an empty list and is the caller's to delete.
    void setSecuredRecord(SecuredRecord* record);

private:
    friend class DataPointerBoxBase;

    /// Marks `m_boxHead` as holding the attached record: records and boxes
    /// are aligned to at least two bytes, so the bit is free in both.
    static constexpr std::uintptr_t kRecordTag = 1;

    /// Where the list of tracked pointers starts.
    DataPointerBoxBase** boxHeadLocation()
    {
        if (SecuredRecord* record = securedRecord())
            return &record->boxHead;
        return &m_boxHead;
    }

    /// Head of the list of tracked pointers, or the attached record with
    /// `kRecordTag` set.
    DataPointerBoxBase* m_boxHead = nullptr;
};

/// Untyped part of a tracked pointer: an intrusive link in the target's list
/// of tracked pointers. Linking, unlinking and reading take constant time
/// and no allocation.
class DataPointerBoxBase
{
public:
    DataPointerBoxBase() = default;
    explicit DataPointerBoxBase(SecuredObject* target) { link(target); }
    DataPointerBoxBase(const DataPointerBoxBase& other) { link(other.m_target); }
    DataPointerBoxBase(DataPointerBoxBase&& other) noexcept
    {
        link(other.m_target);
        other.unlink();
    }
    DataPointerBoxBase& operator=(const DataPointerBoxBase& other)
    {
        if (this != &other)
            reset(other.m_target);
        return *this;
    }
    DataPointerBoxBase& operator=(DataPointerBoxBase&& other) noexcept
    {
        if (this != &other) {
            reset(other.m_target);
            other.unlink();
        }
        return *this;
    }
    ~DataPointerBoxBase() { unlink(); }

    /// The tracked object, null when empty or when the object has died.
    SecuredObject* securedTarget() const { return m_target; }
    bool isNull() const { return m_target == nullptr; }
    explicit operator bool() const { return m_target != nullptr; }

    /// Links the box to another target (or empties it with null).
    void reset(SecuredObject* target = nullptr)
    {
        if (target == m_target)
            return;
        unlink();
        link(target);
    }

private:
    friend class SecuredObject;

    void link(SecuredObject* target)
    {
        m_target = target;
        if (!target)
            return;
        DataPointerBoxBase** head = target->boxHeadLocation();
        m_next = *head;
        m_prevLink = head;
        if (m_next)
            m_next->m_prevLink = &m_next;
        *head = this;
    }

    void unlink()
    {
        if (m_prevLink) {
            if (m_next)
                m_next->m_prevLink = m_prevLink;
            *m_prevLink = m_next;
        }
        m_next = nullptr;
        m_prevLink = nullptr;
        m_target = nullptr;
    }

    DataPointerBoxBase* m_next = nullptr;
    DataPointerBoxBase** m_prevLink = nullptr;
    SecuredObject* m_target = nullptr;
};

static_assert(alignof(SecuredRecord) >= 2 && alignof(DataPointerBoxBase) >= 2,
              "the low bit of a record or box address is free for the record mark");

inline void SecuredObject::setSecuredRecord(SecuredRecord* record)
{
    DataPointerBoxBase** from = boxHeadLocation();
    DataPointerBoxBase* first = *from;
    *from = nullptr;
    DataPointerBoxBase** to = &m_boxHead;
    if (record) {
        m_boxHead = reinterpret_cast<DataPointerBoxBase*>(reinterpret_cast<std::uintptr_t>(record) | kRecordTag);
        to = &record->boxHead;
    }
    *to = first;
    if (first)
        first->m_prevLink = to;
}

inline SecuredObject::~SecuredObject()
{
    // A derived class detaches its record before this runs; reading through
    // the record anyway keeps the boxes safe if one did not.
    DataPointerBoxBase** head = boxHeadLocation();
    DataPointerBoxBase* box = *head;
    while (box) {
        DataPointerBoxBase* next = box->m_next;
        box->m_next = nullptr;
        box->m_prevLink = nullptr;
        box->m_target = nullptr;
        box = next;
    }
    *head = nullptr;
    m_boxHead = nullptr;
}

} // namespace Ptv::Data
