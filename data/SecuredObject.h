#pragma once

namespace Ptv::Data {

class DataPointerBoxBase;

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

private:
    friend class DataPointerBoxBase;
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
        m_next = target->m_boxHead;
        m_prevLink = &target->m_boxHead;
        if (m_next)
            m_next->m_prevLink = &m_next;
        target->m_boxHead = this;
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

inline SecuredObject::~SecuredObject()
{
    DataPointerBoxBase* box = m_boxHead;
    while (box) {
        DataPointerBoxBase* next = box->m_next;
        box->m_next = nullptr;
        box->m_prevLink = nullptr;
        box->m_target = nullptr;
        box = next;
    }
    m_boxHead = nullptr;
}

} // namespace Ptv::Data
