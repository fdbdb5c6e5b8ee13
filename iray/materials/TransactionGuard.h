#pragma once

#include "platform/rsdk/Database.h"

#include <QPointer>

namespace Ptv::IRay {

class Context;

/// A renderer transaction held for one operation: committed when the guard
/// ends unless `abort` was called, then released. A counted opening raises
/// the context's time stamp and announces it before the transaction
/// exists; a plain one changes neither. A commit the database refuses is
/// logged at level 1.
class TransactionGuard
{
public:
    /// Counted opening on the context's current scope.
    explicit TransactionGuard(Context& context);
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
