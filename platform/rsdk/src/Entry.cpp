// The factory entry of the loadable library. Built three times: the library
// itself, one that reports another product version instead of serving the
// instance (RSDK_OTHER_VERSION), and one without the entry
// (RSDK_WITHOUT_ENTRY).

#include "platform/rsdk/Neuray.h"
#include "platform/rsdk/src/Control.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/Instance.h"
#include "platform/rsdk/src/Object.h"

namespace {

class LibraryVersion final : public rsdk::impl::Object<rsdk::IVersion>
{
public:
    explicit LibraryVersion(const char* version) : m_version(version) {}
    const char* get_product_name() const override { return "rsdk"; }
    const char* get_product_version() const override { return m_version; }

private:
    const char* m_version;
};

rsdk::IInterface* answer(rsdk::Iid id)
{
    switch (id) {
    case rsdk::Iid::Control:
        return rsdk::impl::control();
#ifdef RSDK_OTHER_VERSION
    case rsdk::Iid::Version:
        return new LibraryVersion(RSDK_OTHER_VERSION);
#else
    case rsdk::Iid::Neuray:
        return rsdk::impl::Library::get().instance();
    case rsdk::Iid::Version:
        return new LibraryVersion(rsdk::PRODUCT_VERSION);
#endif
    default:
        return nullptr;
    }
}

} // namespace

#ifdef RSDK_WITHOUT_ENTRY
extern "C" __attribute__((visibility("default"))) rsdk::IInterface* rsdk_entry_missing(rsdk::Iid id)
{
    return answer(id);
}
#else
extern "C" __attribute__((visibility("default"))) rsdk::IInterface* mi_factory(rsdk::Iid id)
{
    return answer(id);
}
#endif
