#include "iray/materials/ElementLease.h"

#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"

namespace Ptv::IRay {

namespace {

std::string leaseKey(const std::string& name, std::int32_t kind)
{
    return std::to_string(kind) + ":" + name;
}

} // namespace

ElementLease::ElementLease(Context& context, std::string name, std::int32_t kind)
    : m_context(&context), m_name(std::move(name)), m_kind(kind)
{
}

ElementLease::~ElementLease()
{
    Context* context = m_context.data();
    if (!context)
        return;
    if (const auto database = context->getDatabase().lock())
        database->forgetLease(leaseKey(m_name, m_kind));
    if (!context->getCurrentScope())
        return;
    // A module that is gone (or never was: a failed load) is left without
    // a counted transaction, so the time stamp stays; a definition's
    // removal always counts.
    if (m_kind == rsdk::ELEMENT_TYPE_MODULE) {
        const TransactionGuard reading = TransactionGuard::plain(*context);
        if (ElementReadAccess(reading.get(), m_name, nullptr).getElementType() != m_kind)
            return;
    }
    // A slot of the opening may end the context (not the lease, which is
    // ending already).
    TransactionGuard guard(*context);
    if (!guard.isValid())
        return;
    bool present = false;
    {
        const ElementReadAccess access(guard.get(), m_name, nullptr);
        present = access.getElementType() == m_kind;
    }
    if (present)
        guard->remove(m_name.c_str(), false);
}

std::shared_ptr<ElementLease> ElementLease::acquire(Context& context, const std::string& name, std::int32_t kind)
{
    const auto database = context.getDatabase().lock();
    if (!database)
        return std::make_shared<ElementLease>(context, name, kind);
    return database->shareLease(leaseKey(name, kind),
                                [&] { return std::make_shared<ElementLease>(context, name, kind); });
}

} // namespace Ptv::IRay
