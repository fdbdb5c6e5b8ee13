#pragma once

#include "iray/scene/SceneAttributes.h"
#include "iray/scene/SceneElementBase.h"

namespace Ptv::IRay {

/// The element record of a scene wrapper whose SDK element has the
/// interface T, with the typed attribute access of the element.
template<class T>
class SceneElement : public SceneElementBase
{
public:
    SceneElement(Context* context, std::string name, const char* typeName)
        : SceneElementBase(context, std::move(name), T::IID, typeName)
    {
    }

    /// The held element (null until created).
    T* get() const { return static_cast<T*>(getHandle()); }

    /// Runs `reader` on the element in a reading transaction; false when
    /// the element is missing.
    bool readElement(const std::function<bool(const T*)>& reader) const
    {
        return readTyped([&](const rsdk::IInterface* element) { return reader(static_cast<const T*>(element)); });
    }
    /// Runs `writer` on the editable element in a counted transaction that
    /// aborts when the element is missing or `writer` fails.
    bool writeElement(const std::function<bool(T*)>& writer)
    {
        return writeTyped([&](rsdk::IInterface* element) { return writer(static_cast<T*>(element)); });
    }

    template<class V>
    bool readAttribute(const char* attribute, V& value) const
    {
        return read([&](const rsdk::IScene_element* set) { return SceneAttributes::read(set, attribute, value); });
    }
    template<class V>
    bool writeAttribute(const char* attribute, const V& value, const char* typeName)
    {
        return write([&](rsdk::IScene_element* set) {
            return SceneAttributes::write(set, attribute, value, typeName);
        });
    }
    /// Points the "Ref" attribute at an element; the code and text of the
    /// result (1 "Unknown Error" when the element is missing).
    ReferenceResult setReference(const char* attribute, const std::string& elementName)
    {
        ReferenceResult result;
        result.text = "Unknown Error";
        write([&](rsdk::IScene_element* set) {
            result = SceneAttributes::setReference(set, attribute, elementName);
            return result.code == 0;
        });
        return result;
    }
};

} // namespace Ptv::IRay
