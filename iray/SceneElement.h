#pragma once

#include "iray/SceneAttributes.h"
#include "iray/SceneElementBase.h"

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
