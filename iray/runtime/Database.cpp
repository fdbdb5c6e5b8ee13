#include "iray/runtime/Database.h"

#include "iray/runtime/Context.h"

#include <chrono>

namespace Ptv::IRay {

Database::Database(Context* context) : m_context(context)
{
}

std::string Database::makeUniqueElementName(const std::string& prefix)
{
    rsdk::IScope* scope = m_context ? m_context->getCurrentScope() : nullptr;
    rsdk::Handle<rsdk::ITransaction> transaction(scope ? scope->create_transaction() : nullptr);
    const std::string name = makeUniqueElementName(transaction.get(), prefix);
    if (transaction)
        transaction->commit();
    return name;
}

std::string Database::makeUniqueElementName(rsdk::ITransaction* transaction, const std::string& prefix)
{
    for (;;) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        std::string candidate = prefix + "_" + std::to_string(seconds) + "_" + std::to_string(m_counter);
        ++m_counter;
        if (!transaction)
            return candidate;
        rsdk::Handle<const rsdk::IInterface> element(transaction->access(candidate.c_str()));
        if (!element)
            return candidate;
    }
}

} // namespace Ptv::IRay
