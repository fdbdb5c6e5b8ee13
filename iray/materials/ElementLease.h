#pragma once

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class Database;

/// The right to remove a database element, shared by every wrapper of it
/// (the module and definition wrappers): the element is removed when the
/// last wrapper lets go, and only when it is still of the kind the wrappers
/// stand for. The context's register decides the removal with the count
/// of wrappers reaching zero: a wrapper made on another thread meanwhile
/// takes up the lease again and keeps the element. The context is held
/// weakly: once it is gone nothing is removed.
class ElementLease
{
public:
    ElementLease(Context& context, std::string name, std::int32_t kind);
    ElementLease(const ElementLease&) = delete;
    ElementLease& operator=(const ElementLease&) = delete;
    ~ElementLease();

    /// The lease of the element held by the wrappers alive now, else a new
    /// one; the context's database service keeps the register. When the
    /// last handle answered ends, the element is removed in a counted
    /// transaction when it is of the kind and no lease was taken
    /// meanwhile; a module element that is not there opens no counted
    /// transaction.
    static std::shared_ptr<ElementLease> acquire(Context& context, const std::string& name, std::int32_t kind);

    const std::string& getName() const { return m_name; }
    std::int32_t getKind() const { return m_kind; }

private:
    /// What the end of a handle does.
    void letGo();
    /// Removes the element; `database` (null for a lease outside the
    /// register) confirms under its lock that no lease was taken since
    /// `mark`.
    void removeElement(Database* database, std::uint64_t mark);

    QPointer<Context> m_context;
    std::string m_name;
    std::int32_t m_kind;
};

} // namespace Ptv::IRay
