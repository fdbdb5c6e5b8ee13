#pragma once

#include "platform/rsdk/Database.h"
#include "platform/rsdk/Scene.h"

#include <string>

namespace Ptv::IRay {

class Context;

/// Kinds of database elements a `SceneElement` can own: the renderer
/// interface the element is seen through, the type name of the kind, and
/// whether `create` adopts an element made by the caller (the generic kind)
/// or makes one through the transaction from the type name.
struct GenericSceneElementKind
{
    using Interface = rsdk::IScene_element;
    static constexpr const char* typeName = "Scene_element";
    static constexpr bool adopts = true;
};

template<const char* Name, class Iface = rsdk::IScene_element>
struct CreatedSceneElementKind
{
    using Interface = Iface;
    static constexpr const char* typeName = Name;
    static constexpr bool adopts = false;
};

namespace SceneElementTypeNames {
inline constexpr char texture[] = "Texture";
inline constexpr char image[] = "Image";
inline constexpr char options[] = "Options";
inline constexpr char lightprofile[] = "Lightprofile";
inline constexpr char bsdfMeasurement[] = "Bsdf_measurement";
inline constexpr char camera[] = "Camera";
inline constexpr char instance[] = "Instance";
inline constexpr char group[] = "Group";
inline constexpr char scene[] = "Scene";
inline constexpr char triangleMesh[] = "Triangle_mesh";
inline constexpr char light[] = "Light";
} // namespace SceneElementTypeNames

/// Text of a code of the renderer's store operation ("Unknown Error" for
/// codes it does not know); empty for 0.
std::string sceneElementStoreErrorText(int code);
/// Text of a code of the renderer's remove operation.
std::string sceneElementRemoveErrorText(int code);

/// Owns one named element of the renderer database: takes it (adopted or
/// created), stores it under its name, and when destroyed releases its
/// handle and removes the element again when it stored it.
template<class Kind>
class SceneElement
{
public:
    using Interface = typename Kind::Interface;

    SceneElement(Context* context, std::string name);
    SceneElement(const SceneElement&) = delete;
    SceneElement& operator=(const SceneElement&) = delete;
    ~SceneElement();

    /// The element of the name as the transaction sees it (a new
    /// reference), null when none is visible.
    rsdk::Handle<const Interface> getElement(rsdk::ITransaction* transaction) const;
    /// Takes the element: the given one for the generic kind (retained), a
    /// new one of the type name otherwise. False, with a message, when the
    /// name is in use or no element results.
    bool create(rsdk::ITransaction* transaction, rsdk::IInterface* element = nullptr);
    /// Stores the held element under the name at privacy level 0. False
    /// without a held element, on a refused store, and when the name
    /// already holds another element (nothing is stored then).
    bool store(rsdk::ITransaction* transaction);

    const std::string& getName() const { return m_name; }
    bool isStored() const { return m_stored; }
    /// The held element (not retained), null before `create`.
    Interface* get() const { return m_element.get(); }
    static const char* getTypeName() { return Kind::typeName; }

private:
    void log(const std::string& text) const;

    Context* m_context = nullptr;
    std::string m_name;
    rsdk::Handle<Interface> m_element;
    bool m_stored = false;
};

using GenericSceneElement = SceneElement<GenericSceneElementKind>;
using TextureSceneElement = SceneElement<CreatedSceneElementKind<SceneElementTypeNames::texture, rsdk::ITexture>>;

} // namespace Ptv::IRay
