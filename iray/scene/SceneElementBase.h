#pragma once

#include "core/LifeMark.h"
#include "platform/rsdk/Database.h"

#include <QPointer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class SdkLibraryLease;
class TransactionGuard;

/// The record of one renderer database element owned by a scene wrapper:
/// its database name, a handle on the SDK element (held after `create`)
/// and whether this record stored the element, in which case releasing the
/// record removes it from the database. The context is held weakly: a
/// record that outlives it does nothing; it keeps a share of the SDK
/// library, which its handle needs to be released. `SceneElement` adds the
/// typed interface.
class SceneElementBase
{
public:
    /// `iid` is the interface the element is held and looked up through;
    /// `typeName` the SDK type name it is created with.
    SceneElementBase(Context* context, std::string name, rsdk::Iid iid, const char* typeName);
    SceneElementBase(const SceneElementBase&) = delete;
    SceneElementBase& operator=(const SceneElementBase&) = delete;
    virtual ~SceneElementBase();

    /// Null once the context is gone.
    Context* getContext() const;
    const std::string& getName() const { return m_name; }
    const char* getTypeName() const { return m_typeName; }
    bool isStored() const { return m_stored; }
    /// The element was never kept (its transaction aborted): nothing to
    /// remove at the end.
    void forgetStored() { m_stored = false; }
    /// The element of the name was put into the database for this record
    /// (a copy made on its behalf): it is removed at the end.
    void takeStored() { m_stored = true; }
    rsdk::IInterface* getHandle() const { return m_handle.get(); }

    /// Creates a new element of the type; false (logged) when the name is
    /// taken or the SDK makes none.
    bool create(rsdk::ITransaction* transaction);
    /// Takes an element the caller made (retained), with the same checks
    /// and messages as `create`.
    bool adopt(rsdk::ITransaction* transaction, rsdk::IInterface* element);
    /// Stores the held element under the name; a name that became visible
    /// meanwhile counts as stored by someone else (true, not owned).
    bool store(rsdk::ITransaction* transaction);
    /// Attaches to an existing element of the name (handing it to `onAttach`
    /// inside the reading transaction) or creates and stores a new one.
    bool ensureElement(const std::function<void(const rsdk::IScene_element*)>& onAttach = {});
    /// Whether an element of the name is visible now.
    bool exists() const;

    /// Runs `reader` on the element's attribute set inside a reading
    /// transaction; false when the element is missing or `reader` fails.
    bool read(const std::function<bool(const rsdk::IScene_element*)>& reader) const;
    /// Runs `writer` on the editable element inside a counted transaction
    /// that aborts when the element is missing or `writer` fails.
    bool write(const std::function<bool(rsdk::IScene_element*)>& writer);

    /// The same on the element seen through the record's interface.
    bool readTyped(const std::function<bool(const rsdk::IInterface*)>& reader) const;
    bool writeTyped(const std::function<bool(rsdk::IInterface*)>& writer);

    /// Logs at level 1 through the context's log.
    void logError(const std::string& text) const;

    /// A counted transaction for a change of the element: not valid when
    /// the context is gone or a slot of its announcement ended the context
    /// or this record (and with it the wrapper that holds the record).
    TransactionGuard openCounted() const;
    /// The record's life, for code that goes on after a call that may end
    /// it (`Core::LifeGuard alive(element.life())`).
    const Core::LifeMark& life() const { return m_life; }

    /// Runs the writes in turn while `life` lives (each may open a counted
    /// transaction whose slots end its owner): the last write's answer, or
    /// false once the owner is gone. A slot's exception stops no later
    /// write: it reaches the caller once they are made.
    static bool writeInTurn(const Core::LifeMark& life, std::initializer_list<std::function<bool()>> writes);

    static std::string storeErrorText(std::int32_t result);
    static std::string removeErrorText(std::int32_t result);
    static std::string copyErrorText(std::int32_t result);

private:
    // Declared first: the library outlives the handle.
    std::shared_ptr<const SdkLibraryLease> m_sdkLibrary;
    QPointer<Context> m_context;
    std::string m_name;
    rsdk::Iid m_iid;
    const char* m_typeName;
    rsdk::Handle<rsdk::IInterface> m_handle;
    bool m_stored = false;
    Core::LifeMark m_life;
};

} // namespace Ptv::IRay
