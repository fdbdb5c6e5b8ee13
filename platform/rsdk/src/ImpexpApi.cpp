// The MDL import and export component.

#include "platform/rsdk/src/Instance.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/ModuleLoader.h"
#include "platform/rsdk/src/Transaction.h"

namespace rsdk::impl {

namespace {

class ImpexpApi final : public Object<IMdl_impexp_api>
{
public:
    std::int32_t load_module(ITransaction* transaction, const char* moduleName,
                             IMdl_execution_context* context) override
    {
        int scripted = 0;
        // A scripted code other than 0 is returned before the arguments are looked at. A scripted
        // 0 is used up too, but the real load still runs, so it lets one call through ahead of a
        // later scripted failure.
        if (Library::get().takeScript("IMdl_impexp_api::load_module", scripted) && scripted != 0)
            return scripted;
        Transaction* record = transactionOf(transaction);
        if (!record || !record->is_open() || !moduleName)
            return -1;
        return loadModule(*record, moduleName, context);
    }
};

} // namespace

IInterface* makeImpexpApi()
{
    return new ImpexpApi();
}

} // namespace rsdk::impl
