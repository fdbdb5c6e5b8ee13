/*
 * Opens, holds and finishes one database transaction for the length of a scope. The counted
 * openings go through the context, the plain one straight to its current scope. The destructor
 * leads to end, which aborts or commits and then drops the handle. An empty handle means that
 * nothing is left to finish, so ending twice does no harm.
 */
#include "iray/materials/TransactionGuard.h"

#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"

namespace Ptv::IRay {

TransactionGuard::TransactionGuard(Context& context) : m_context(&context)
{
    // Followed before the opening announces itself: a slot may end the
    // context, which leaves the guard without a transaction.
    m_transaction = context.createTransaction();
}

TransactionGuard::TransactionGuard(Context& context, const Core::LifeGuard& owner) : TransactionGuard(context)
{
    if (!owner && m_transaction) {
        m_transaction->abort();
        m_transaction.reset();
    }
}

TransactionGuard::TransactionGuard(rsdk::Handle<rsdk::ITransaction> transaction, Context* context)
    : m_transaction(std::move(transaction)), m_context(context)
{
}

TransactionGuard::TransactionGuard(TransactionGuard&& other) noexcept
    : m_transaction(std::move(other.m_transaction)), m_abort(other.m_abort), m_context(other.m_context)
{
}

TransactionGuard::~TransactionGuard()
{
    end();
}

TransactionGuard TransactionGuard::plain(Context& context)
{
    rsdk::IScope* scope = context.getCurrentScope();
    return TransactionGuard(rsdk::Handle<rsdk::ITransaction>(scope ? scope->create_transaction() : nullptr),
                            &context);
}

void TransactionGuard::end()
{
    if (!m_transaction)
        return;
    if (m_abort) {
        m_transaction->abort();
        m_transaction.reset();
    } else {
        logRefusedCommit(commitUnlogged());
    }
}

std::int32_t TransactionGuard::commitUnlogged()
{
    if (!m_transaction)
        return -3;
    const std::int32_t result = m_transaction->commit();
    // Dropped even after a refused commit, so that the destructor's end finds nothing to commit a
    // second time.
    m_transaction.reset();
    return result;
}

void TransactionGuard::logRefusedCommit(std::int32_t result) const
{
    // A context that ended meanwhile reads as null here, and the refusal then goes unlogged.
    if (result != 0 && m_context && m_context->getLogMgr()) {
        logError(*m_context->getLogMgr(),
                 "Fail to commit the renderer transaction (error " + std::to_string(result) + ")");
    }
}

} // namespace Ptv::IRay
