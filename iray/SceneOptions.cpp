/*
 * Makes sure at construction that the named options element exists, leaving one that is already
 * there untouched.
 */
#include "iray/SceneOptions.h"

#include "iray/TransactionGuard.h"
#include "iray/runtime/Context.h"

namespace Ptv::IRay {

SceneOptions::SceneOptions(Context* context, const std::string& name) : m_context(context), m_name(name)
{
    TransactionGuard guard(*m_context);
    if (!guard.isValid())
        return;
    rsdk::Handle<const rsdk::IInterface> existing(guard->access(m_name.c_str()));
    if (existing)
        return;
    rsdk::Handle<rsdk::IInterface> options(guard->create("Options"));
    // A failed creation or store aborts the transaction; the object still keeps its name.
    if (!options || guard->store(options.get(), m_name.c_str()) != 0)
        guard.abort();
}

} // namespace Ptv::IRay
