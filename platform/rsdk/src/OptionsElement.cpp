// The options element ("Options"): attributes only.

#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/src/SceneKinds.h"

namespace rsdk::impl {

namespace {

// Has no fields of its own; what it holds comes from the base class.
class OptionsElement final : public SceneKindElement
{
public:
    Element_type elementType() const override { return ELEMENT_TYPE_OPTIONS; }
    const std::string& typeName() const override
    {
        // Static because the method returns a reference, which must outlive the call.
        static const std::string name = "Options";
        return name;
    }
    // Uses the implicit copy constructor, so a member added to the class later is copied with it.
    std::shared_ptr<ElementData> clone() const override { return std::make_shared<OptionsElement>(*this); }
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override
    {
        return new ElementView<IOptions>(self, name, editable);
    }
};

} // namespace

std::shared_ptr<SceneKindElement> makeOptionsElement()
{
    return std::make_shared<OptionsElement>();
}

} // namespace rsdk::impl
