/*
 * Ties one named database element to the lifetime of a C++ record and wraps access to it in
 * transactions. Creating goes through two steps, first making or adopting the element and then
 * storing it under the name, and only a store made by this record marks it for removal in the
 * destructor. Reads and writes do not use the held handle: they look the element up by name in a
 * transaction of their own. Reads use a plain transaction; writes use a counted one, whose opening
 * can run slots that end the record, so its validity is checked before any member is touched.
 */
#include "iray/scene/SceneElementBase.h"

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"

namespace Ptv::IRay {

namespace {

/// The element of the name seen as `iid`, null when none is visible.
rsdk::Handle<const rsdk::IInterface> accessAs(rsdk::ITransaction* transaction, const std::string& name,
                                              rsdk::Iid iid)
{
    if (!transaction)
        return {};
    const rsdk::Handle<const rsdk::IInterface> element(transaction->access(name.c_str()));
    // An element that lacks the interface gives null just like an absent name, so callers cannot
    // tell the two apart from this answer.
    return rsdk::Handle<const rsdk::IInterface>(element ? element->get_interface(iid) : nullptr);
}

} // namespace

// The type name is kept as a bare pointer, so the string must outlive the record, as a literal
// does. Nothing is looked up or created in the database yet.
SceneElementBase::SceneElementBase(Context* context, std::string name, rsdk::Iid iid, const char* typeName)
    : m_sdkLibrary(sdkLibraryLeaseOf(context)), m_context(context), m_name(std::move(name)), m_iid(iid),
      m_typeName(typeName)
{
}

SceneElementBase::~SceneElementBase()
{
    // The record's own reference is dropped before the element is removed from the database, and
    // also when there is nothing to remove. An element that was merely attached to has m_stored
    // false and stays in the database.
    m_handle = {};
    if (!m_stored || !m_context)
        return;
    // A slot of the opening may end the context (not the record, which is
    // ending already).
    TransactionGuard guard(*m_context);
    if (!guard.isValid())
        return;
    const rsdk::Handle<const rsdk::IInterface> element(guard->access(m_name.c_str()));
    if (!element)
        return; // removed by someone else already
    const std::int32_t result = guard->remove(m_name.c_str(), false);
    if (result != 0)
        logError(removeErrorText(result));
}

// Without a context or a log the text is dropped silently, so the false answers of the callers
// must be enough on their own.
void SceneElementBase::logError(const std::string& text) const
{
    if (m_context && m_context->getLogMgr())
        m_context->getLogMgr()->log(text.c_str(), nullptr, 1);
}

bool SceneElementBase::create(rsdk::ITransaction* transaction)
{
    if (!transaction)
        return false;
    if (accessAs(transaction, m_name, m_iid)) {
        logError("Overwriting the element '" + m_name + "' that already exist in the database. ");
        return false;
    }
    const rsdk::Handle<rsdk::IInterface> created(transaction->create(m_typeName));
    // The created object is held through the record's interface, so an object of the right type
    // name but without that interface also fails. The handle is not in the database until `store`
    // succeeds, and m_stored is left alone here.
    m_handle = rsdk::Handle<rsdk::IInterface>(created ? created->get_interface(m_iid) : nullptr);
    if (!m_handle) {
        logError(std::string("Fail to create scene element of type '") + m_typeName + "'");
        return false;
    }
    return true;
}

bool SceneElementBase::adopt(rsdk::ITransaction* transaction, rsdk::IInterface* element)
{
    if (!transaction)
        return false;
    if (accessAs(transaction, m_name, m_iid)) {
        logError("Overwriting the element '" + m_name + "' that already exist in the database. ");
        return false;
    }
    // Asking for the interface checks that the caller's object suits this record; a null element
    // ends in the same logged failure. As after `create`, the element still has to be stored.
    m_handle = rsdk::Handle<rsdk::IInterface>(element ? element->get_interface(m_iid) : nullptr);
    if (!m_handle) {
        logError(std::string("Fail to create scene element of type '") + m_typeName + "'");
        return false;
    }
    return true;
}

bool SceneElementBase::store(rsdk::ITransaction* transaction)
{
    if (!transaction)
        return false;
    // This looks at the name alone, not at m_iid, so an element of any type visible under it ends
    // the call. m_stored is not set, so the destructor will not remove what another party stored.
    if (rsdk::Handle<const rsdk::IInterface>(transaction->access(m_name.c_str()))) {
        logError("Scene element already stored '" + m_name + "'");
        return true;
    }
    if (!m_handle)
        return false;
    const std::int32_t result = transaction->store(m_handle.get(), m_name.c_str(), 0);
    if (result == 0) {
        m_stored = true;
        return true;
    }
    logError(storeErrorText(result));
    return false;
}

bool SceneElementBase::exists() const
{
    if (!m_context)
        return false;
    TransactionGuard reading = TransactionGuard::plain(*m_context);
    return accessAs(reading.get(), m_name, m_iid).isValid();
}

bool SceneElementBase::ensureElement(const std::function<void(const rsdk::IScene_element*)>& onAttach)
{
    if (!m_context)
        return false;
    {
        // The inner block closes the plain transaction before the counted one is opened below.
        // Attaching leaves m_handle null, so getHandle gives nothing for an element found this
        // way, while reads and writes by name work.
        TransactionGuard reading = TransactionGuard::plain(*m_context);
        const auto element = accessAs(reading.get(), m_name, m_iid);
        if (element) {
            if (onAttach) {
                // The typed handle is a temporary that lives until the call returns, so the
                // callback must not keep the pointer. It receives null if the element offers no
                // attribute set.
                onAttach(element.as<const rsdk::IScene_element>().get());
            }
            return true;
        }
    }
    TransactionGuard guard = openCounted();
    if (!guard.isValid())
        return false; // a slot of the opening may have ended the record
    if (create(guard.get()) && store(guard.get()))
        return true;
    // Success needs no closing call, since the guard ends the transaction when it goes out of
    // scope; a failed create or store has to say explicitly that nothing should be kept.
    guard.abort();
    return false;
}

bool SceneElementBase::readTyped(const std::function<bool(const rsdk::IInterface*)>& reader) const
{
    if (!m_context)
        return false;
    TransactionGuard reading = TransactionGuard::plain(*m_context);
    // Declared after the transaction, so the element handle is released before the transaction
    // ends.
    const auto element = accessAs(reading.get(), m_name, m_iid);
    return element && reader(element.get());
}

bool SceneElementBase::writeTyped(const std::function<bool(rsdk::IInterface*)>& writer)
{
    TransactionGuard guard = openCounted();
    if (!guard.isValid())
        return false; // a slot of the opening may have ended the record
    // The element is edited afresh by name instead of through m_handle, so this works for attached
    // elements too. The pointer given to the writer is valid only during the call.
    const rsdk::Handle<rsdk::IInterface> element(guard->edit(m_name.c_str()));
    const rsdk::Handle<rsdk::IInterface> typed(element ? element->get_interface(m_iid) : nullptr);
    if (!typed || !writer(typed.get())) {
        guard.abort();
        return false;
    }
    return true;
}

bool SceneElementBase::read(const std::function<bool(const rsdk::IScene_element*)>& reader) const
{
    return readTyped([&](const rsdk::IInterface* element) {
        const auto set = rsdk::queryInterface<const rsdk::IScene_element>(element);
        return set && reader(set.get());
    });
}

bool SceneElementBase::write(const std::function<bool(rsdk::IScene_element*)>& writer)
{
    return writeTyped([&](rsdk::IInterface* element) {
        const auto set = rsdk::queryInterface<rsdk::IScene_element>(element);
        return set && writer(set.get());
    });
}

// The numbers belong to the store call alone: -4 here means an object that is no database element,
// while in copyErrorText it means a missing source. Each call therefore needs its own table. Pass
// nonzero results only, since 0 would also read "Unknown Error".
std::string SceneElementBase::storeErrorText(std::int32_t result)
{
    switch (result) {
    case -1:
        return "Unspecified failure.";
    case -2:
        return "Invalid parameters (NULL pointer)";
    case -3:
        return "The transaction is not open.";
    case -4:
        return "db_element is not a DB element.";
    case -5:
        return "Invalid privacy level.";
    case -6:
        return "db_element has already been stored previously.";
    case -7:
        return "The element is to be stored in a transaction different from the one that was used to create it";
    case -8:
        return "The element is a user-defined class that has not been registered \n"
               "ifnot IRAY_API (see #mi::neuraylib::IDice_configuration::register_serializable_class()) \n"
               "else (see #mi::neuraylib::IExtension_api::register_class()) \n"
               "endif.";
    case -9:
        return "There is already an element of name 'name' and overwriting elements of that type is not supported. \n"
               "if IRAY_API This applies to elements of type #mi::neuraylib::IMdl_module, "
               "#mi::neuraylib::IMdl_material_definition, and #mi::neuraylib::IMdl_function_definition. \n"
               "endif";
    default:
        return "Unknown Error";
    }
}

std::string SceneElementBase::removeErrorText(std::int32_t result)
{
    switch (result) {
    case -1:
        return "There is no DB element named 'name' visible in this transaction ('only_localize' is false) or there "
               "is no DB element named 'name' in the scope of this transaction ('only_localized' is 'true').";
    case -2:
        return "Invalid parameters (NULL pointer)";
    case -3:
        return "The transaction is not open.";
    default:
        return "Unknown Error";
    }
}

std::string SceneElementBase::copyErrorText(std::int32_t result)
{
    switch (result) {
    case -2:
        return "Invalid parameters(NULL pointer).";
    case -3:
        return "The transaction is not open.";
    case -4:
        return "There is no DB element named 'source' visible in this transaction.";
    case -5:
        return "Invalid privacy level.";
    case -6:
        return "DB elements of this type cannot be copied.";
    case -9:
        return "There is already an element of name 'name' and overwriting elementsof that type is not supported. "
               "/if IRAY_API This applies to elementsof type #mi::neuraylib::IMdl_module,#mi::neuraylib::"
               "IMdl_material_definition, and#mi::neuraylib::IMdl_function_definition. /endif";
    default:
        return "Unknown Error";
    }
}

Context* SceneElementBase::getContext() const
{
    return m_context;
}

// Static, because the record or owner may be gone while the loop runs; after the guard is made,
// `life` itself is not touched again. If the first of three writes throws, the other two still run
// and the exception leaves afterwards in place of an answer. If the first ends the owner, the
// other two are skipped.
bool SceneElementBase::writeInTurn(const Core::LifeMark& life, std::initializer_list<std::function<bool()>> writes)
{
    const Core::LifeGuard alive(life);
    // A slot's exception stops no later write: it leaves at the end.
    Core::FirstFailure failure;
    bool result = false;
    for (const std::function<bool()>& write : writes) {
        if (!alive) {
            result = false;
            break;
        }
        failure.run([&] { result = write(); });
    }
    // Reached after the early break as well, so an exception from the very write that ended the
    // owner is not lost.
    failure.rethrow();
    return result;
}

TransactionGuard SceneElementBase::openCounted() const
{
    if (!m_context)
        return TransactionGuard({}, nullptr);
    // Handing the guard a view of m_life lets it turn invalid when a slot destroys this record
    // during the opening. Callers must then return without touching members.
    return TransactionGuard(*m_context, Core::LifeGuard(m_life));
}

} // namespace Ptv::IRay
