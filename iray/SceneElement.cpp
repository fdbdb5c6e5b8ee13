/*
 * Ties a named database element to the lifetime of a C++ object. The calls run in order: `create`
 * obtains the element and holds it, `store` puts it in the database under the name, and the
 * destructor removes it again if that store succeeded. `create` and `store` both look the name up
 * first and refuse one already in use. The caller supplies their transaction, while the destructor
 * opens its own. Failure codes of the renderer become text for the context's log.
 */
#include "iray/SceneElement.h"

#include "iray/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"

namespace Ptv::IRay {

std::string sceneElementStoreErrorText(int code)
{
    switch (code) {
    case 0:
        return {};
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
        return "There is already an element of name 'name' and overwriting elements of that type is not "
               "supported. \n"
               "if IRAY_API This applies to elements of type #mi::neuraylib::IMdl_module, "
               "#mi::neuraylib::IMdl_material_definition, and #mi::neuraylib::IMdl_function_definition. \n"
               "endif";
    default:
        return "Unknown Error";
    }
}

std::string sceneElementRemoveErrorText(int code)
{
    switch (code) {
    case 0:
        return {};
    case -1:
        return "There is no DB element named 'name' visible in this transaction ('only_localize' is false) or "
               "there is no DB element named 'name' in the scope of this transaction ('only_localized' is "
               "'true').";
    case -2:
        return "Invalid parameters (NULL pointer)";
    case -3:
        return "The transaction is not open.";
    default:
        return "Unknown Error";
    }
}

template<class Kind>
SceneElement<Kind>::SceneElement(Context* context, std::string name)
    : m_context(context)
    , m_name(std::move(name))
{
}

// An element that was created but never stored only loses its handle; the database is touched only
// after a successful `store`.
template<class Kind>
SceneElement<Kind>::~SceneElement()
{
    // Released by hand because members are destroyed after this body, which would leave our
    // reference in place during the removal below.
    m_element.reset();
    if (!m_stored || !m_context)
        return;
    TransactionGuard guard(*m_context);
    if (!guard.isValid())
        return;
    // The element may have gone from the database already, and then there is nothing to remove.
    // The temporary handle lets go at the end of the condition, so it is not held during `remove`.
    if (!rsdk::Handle<const rsdk::IInterface>(guard->access(m_name.c_str())))
        return;
    const int code = guard->remove(m_name.c_str(), false);
    if (code != 0)
        log(sceneElementRemoveErrorText(code));
}

// Looks the name up afresh rather than returning the held handle, so the answer follows the given
// transaction and also works for an element that this object did not store.
template<class Kind>
rsdk::Handle<const typename Kind::Interface> SceneElement<Kind>::getElement(rsdk::ITransaction* transaction) const
{
    if (!transaction)
        return {};
    rsdk::Handle<const rsdk::IInterface> found(transaction->access(m_name.c_str()));
    if (!found)
        return {};
    // Null as well when the element found under the name does not offer this kind's interface.
    return found.template as<const Interface>();
}

template<class Kind>
bool SceneElement<Kind>::create(rsdk::ITransaction* transaction, rsdk::IInterface* element)
{
    if (!transaction)
        return false;
    if (rsdk::Handle<const rsdk::IInterface>(transaction->access(m_name.c_str()))) {
        log("Overwriting the element '" + m_name + "' that already exist in the database. ");
        return false;
    }
    rsdk::Handle<rsdk::IInterface> taken;
    // Decided at compile time by the kind. An adopting kind takes its own reference to the
    // caller's element, and a null one ends in the failure below; the other kinds ignore `element`
    // and ask the transaction for a new one by type name.
    if constexpr (Kind::adopts)
        taken = rsdk::Handle<rsdk::IInterface>::retained(element);
    else
        taken = rsdk::Handle<rsdk::IInterface>(transaction->create(Kind::typeName));
    // The conversion can fail even when an element was obtained, for example one without
    // `ITexture` for the texture kind. Whatever was held before is replaced in either case.
    m_element = taken ? taken.template as<Interface>() : rsdk::Handle<Interface>();
    if (!m_element) {
        log(std::string("Fail to create scene element of type '") + Kind::typeName + "'");
        return false;
    }
    return true;
}

template<class Kind>
bool SceneElement<Kind>::store(rsdk::ITransaction* transaction)
{
    if (!transaction)
        return false;
    // This also refuses a second `store` of the same object once its element is visible;
    // `m_stored` keeps its earlier value, so the destructor still removes the element.
    if (rsdk::Handle<const rsdk::IInterface>(transaction->access(m_name.c_str()))) {
        log("Scene element already stored '" + m_name + "'");
        // Another element holds the name: ours was not stored, and the one
        // found is not ours to remove later.
        return false;
    }
    if (!m_element)
        return false;
    const int code = transaction->store(m_element.get(), m_name.c_str(), 0);
    if (code != 0) {
        log(sceneElementStoreErrorText(code));
        return false;
    }
    // Set only after the renderer accepted the element, because this flag is what entitles the
    // destructor to remove the name.
    m_stored = true;
    return true;
}

// Without a context or a log manager the message is dropped, so callers need not check for either.
template<class Kind>
void SceneElement<Kind>::log(const std::string& text) const
{
    if (m_context && m_context->getLogMgr())
        m_context->getLogMgr()->log(text.c_str(), nullptr, 1);
}

// The member templates are defined in this file only, so each kind used elsewhere needs an
// explicit instantiation here; without one its users fail to link.
template class SceneElement<GenericSceneElementKind>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::texture, rsdk::ITexture>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::image>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::options>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::lightprofile>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::bsdfMeasurement>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::camera>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::instance>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::group>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::scene>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::triangleMesh>>;
template class SceneElement<CreatedSceneElementKind<SceneElementTypeNames::light>>;

} // namespace Ptv::IRay
