#pragma once

#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Ptv::IRay {

class Context;
class Database;

/// The right to remove a database element, shared by every wrapper of it
/// (the module and definition wrappers): the element is removed when the
/// last wrapper lets go, and only when it is still of the kind the wrappers
/// stand for. Every taking answers a handle of its own and counts one
/// holder more; the end of the last handle removes the element, unless a
/// lease of it was taken meanwhile (on another thread, or by a slot of the
/// removal's counted opening): the context's register decides that under
/// its lock and keeps the element then. Once the register is gone, nobody
/// can take the lease again and the last holder removes the element. The
/// context is held weakly: once it is gone nothing is removed.
class ElementLease
{
public:
    ElementLease(Context& context, std::string name, std::int32_t kind);
    ElementLease(const ElementLease&) = delete;
    ElementLease& operator=(const ElementLease&) = delete;
    ~ElementLease();

    /// A handle of the lease of the element held by the wrappers alive now
    /// (or let go by the last of them and not yet removed), else of a new
    /// one; the context's database service keeps the register. When the
    /// last handle ends, the element is removed in a counted transaction
    /// when it is of the kind and no lease was taken meanwhile; a module
    /// element that is not there opens no counted transaction.
    static std::shared_ptr<ElementLease> acquire(Context& context, const std::string& name, std::int32_t kind);

    const std::string& getName() const { return m_name; }
    std::int32_t getKind() const { return m_kind; }

private:
    friend class Database;

    /// One holder more, taken under the register's lock with the
    /// register's mark of the taking (or on a lease outside the register).
    void take(std::uint64_t mark);
    /// Under the register's lock: whether no holder is left and none was
    /// taken since `mark`.
    bool unheldSince(std::uint64_t mark);
    /// What the end of a handle does.
    void letGo();
    /// Removes the element; `database` (null for a lease outside a live
    /// register) confirms under its lock that no lease was taken since
    /// `mark`, and drops the lease from the register.
    void removeElement(Database* database, std::uint64_t mark);

    QPointer<Context> m_context;
    std::string m_name;
    std::int32_t m_kind;
    /// The register that keeps the lease; empty for a lease made without.
    std::weak_ptr<Database> m_register;
    std::mutex m_holdersMutex;
    std::size_t m_holders = 0;
    /// The register's mark of the latest taking.
    std::uint64_t m_mark = 0;
};

} // namespace Ptv::IRay
