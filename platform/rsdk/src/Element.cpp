/*
 * Turns type names into element payloads and hands payloads out behind view objects. createElement
 * picks the payload class, makeView wraps a shared payload in a view, and viewOf leads from an
 * interface pointer back to that view. A view gets its transaction through setPlace; until then
 * transaction() gives null.
 */
#include "platform/rsdk/src/Element.h"

#include "platform/rsdk/src/SceneKinds.h"
#include "platform/rsdk/src/TextureElement.h"
#include "platform/rsdk/src/Transaction.h"

#include <map>

namespace rsdk::impl {

IInterface* ElementData::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                  bool editable) const
{
    return new ElementView<IScene_element>(self, name, editable);
}

std::shared_ptr<ElementData> GenericElement::clone() const
{
    return std::make_shared<GenericElement>(*this);
}

// Builds a fresh DataPlace instead of changing the current one, so holders of the old pointer keep
// the old values. The new place retains the transaction.
void ElementViewBase::setPlace(ITransaction* transaction, std::uint8_t privacy)
{
    auto place = std::make_shared<DataPlace>();
    place->transaction = Handle<ITransaction>::retained(transaction);
    place->privacy = privacy;
    m_place = std::move(place);
}

Transaction* ElementViewBase::transaction() const
{
    return m_place ? transactionOf(m_place->transaction.get()) : nullptr;
}

std::shared_ptr<ElementData> createElement(const std::string& typeName)
{
    // Kinds with a payload class of their own are tried before the map, whose hits become a
    // GenericElement with attributes only.
    if (auto sceneKind = createSceneKindElement(typeName))
        return sceneKind;
    static const std::map<std::string, Element_type> sceneKinds = {
        {"Texture", ELEMENT_TYPE_TEXTURE},
        {"Image", ELEMENT_TYPE_IMAGE},
        {"Options", ELEMENT_TYPE_OPTIONS},
        {"Lightprofile", ELEMENT_TYPE_LIGHTPROFILE},
        {"Bsdf_measurement", ELEMENT_TYPE_BSDF_MEASUREMENT},
        {"Camera", ELEMENT_TYPE_CAMERA},
        {"Instance", ELEMENT_TYPE_INSTANCE},
        {"Group", ELEMENT_TYPE_GROUP},
        {"Scene", ELEMENT_TYPE_SCENE},
        {"Triangle_mesh", ELEMENT_TYPE_TRIANGLE_MESH},
        {"Light", ELEMENT_TYPE_LIGHT},
    };
    if (typeName == "Texture")
        return std::make_shared<TextureElement>();
    const auto found = sceneKinds.find(typeName);
    if (found == sceneKinds.end())
        return nullptr;
    return std::make_shared<GenericElement>(found->second, found->first);
}

const ElementViewBase* viewOf(const IInterface* element)
{
    return dynamic_cast<const ElementViewBase*>(element);
}

} // namespace rsdk::impl
