// The light element ("Light"): attributes and the light's kind.

#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/src/SceneKinds.h"

namespace rsdk::impl {

namespace {

// Its only own data is the type number, saved as one line such as "type 2" and read back by
// readLine().
class LightElement final : public SceneKindElement
{
public:
    Element_type elementType() const override { return ELEMENT_TYPE_LIGHT; }
    const std::string& typeName() const override
    {
        static const std::string name = "Light";
        return name;
    }
    std::shared_ptr<ElementData> clone() const override { return std::make_shared<LightElement>(*this); }
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;
    void writeLines(std::ostream& out) const override { out << "type " << type << "\n"; }
    // Accepts a "type" keyword followed by a single number. The number is read as a double and cut
    // towards zero, so 2.7 becomes 2. A line without a number leaves the type unchanged.
    bool readLine(const std::string& keyword, SceneTokens& tokens) override
    {
        double value = 0.0;
        if (keyword != "type" || !tokens.nextNumber(value))
            return false;
        type = static_cast<std::int32_t>(value);
        return tokens.atEnd();
    }

    // Stored as given by set_type(), with no check against known kinds; a new light has 0.
    std::int32_t type = 0;
};

class LightView final : public ElementView<ILight>
{
public:
    using ElementView::ElementView;
    std::int32_t get_type() const override { return light().type; }
    // Has no result to report with, so on a read-only view the call simply does nothing.
    void set_type(std::int32_t type) override
    {
        if (editable())
            light().type = type;
    }

private:
    LightElement& light() const { return static_cast<LightElement&>(*data()); }
};

IInterface* LightElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                   bool editable) const
{
    return new LightView(self, name, editable);
}

} // namespace

std::shared_ptr<SceneKindElement> makeLightElement()
{
    return std::make_shared<LightElement>();
}

} // namespace rsdk::impl
