#pragma once

#include "core/LifeGuard.h"
#include "platform/rsdk/Database.h"

#include <QPointer>

namespace Ptv::IRay {

class Context;

/// A renderer transaction held for one operation: committed when the guard
/// ends unless `abort` was called, then released. A counted opening raises
/// the context's time stamp and announces it before the transaction
/// exists; a plain one changes neither. A commit the database refuses is
/// logged at level 1.
///
/// A slot of the announcement may end the context, or the object the
/// transaction is opened for: code that goes on with its own object after
/// a counted opening opens it for that object (`TransactionGuard(context,
/// LifeGuard(this))`) and stops, touching nothing of its own, when the
/// guard is not valid.
class TransactionGuard
{
public:
    /// Counted opening on the context's current scope; not valid when a
    /// slot of the announcement ended the context.
    explicit TransactionGuard(Context& context);
    /// Counted opening for `owner`, taken before the announcement: not
    /// valid (a transaction made is aborted) when a slot of the
    /// announcement ended the owner or the context.
    TransactionGuard(Context& context, const Core::LifeGuard& owner);
    /// Adopts a transaction (plain); the context, when given, logs a
    /// refused commit.
    TransactionGuard(rsdk::Handle<rsdk::ITransaction> transaction, Context* context);
    TransactionGuard(TransactionGuard&& other) noexcept;
    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;
    TransactionGuard& operator=(TransactionGuard&&) = delete;
    ~TransactionGuard();

    /// Plain opening: a transaction made directly on the current scope.
    static TransactionGuard plain(Context& context);

    /// The transaction is aborted at the end instead of committed.
    void abort() { m_abort = true; }
    bool isAborting() const { return m_abort; }
    /// Ends the transaction now (what the destructor does).
    void end();
    /// Commits now and answers the renderer's result, logging nothing (for
    /// a caller under a lock, which calls no sink); the guard then holds no
    /// transaction. -3 when it held none.
    std::int32_t commitUnlogged();
    /// Logs a commit result that is a refusal, as `end` does.
    void logRefusedCommit(std::int32_t result) const;

    rsdk::ITransaction* get() const { return m_transaction.get(); }
    rsdk::ITransaction* operator->() const { return m_transaction.get(); }
    bool isValid() const { return m_transaction.isValid(); }

private:
    rsdk::Handle<rsdk::ITransaction> m_transaction;
    bool m_abort = false;
    /// Followed weakly: a slot of the transaction's announcement may end the
    /// context.
    QPointer<Context> m_context;
};

} // namespace Ptv::IRay
