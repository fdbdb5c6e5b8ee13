// The instance element ("Instance"): the attached item and the
// world-to-object matrix.

#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/src/SceneKinds.h"

#include <array>

namespace rsdk::impl {

namespace {

// The matrix starts as the identity and is always written out, while the item line appears only
// when something is attached. hasItem, not the text, decides whether there is an item.
class InstanceNodeElement final : public SceneKindElement
{
public:
    InstanceNodeElement()
    {
        for (std::size_t i = 0; i < 4; ++i)
            matrix[i * 5] = 1.0;
    }
    Element_type elementType() const override { return ELEMENT_TYPE_INSTANCE; }
    const std::string& typeName() const override
    {
        static const std::string name = "Instance";
        return name;
    }
    std::shared_ptr<ElementData> clone() const override { return std::make_shared<InstanceNodeElement>(*this); }
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;

    void writeLines(std::ostream& out) const override
    {
        if (hasItem)
            out << "item " << quoteSceneText(item) << "\n";
        out << "matrix";
        for (const double value : matrix)
            out << " " << sceneNumber(value);
        out << "\n";
    }
    // Reads back what writeLines() writes. An item line holds exactly one name and a matrix line
    // exactly 16 numbers; a missing or extra token, or another keyword, gives false.
    bool readLine(const std::string& keyword, SceneTokens& tokens) override
    {
        if (keyword == "item") {
            hasItem = tokens.next(item);
            return hasItem && tokens.atEnd();
        }
        if (keyword != "matrix")
            return false;
        for (double& value : matrix) {
            if (!tokens.nextNumber(value))
                return false;
        }
        return tokens.atEnd();
    }
    // Only the attached item is named here, so an instance has at most one reference.
    std::vector<std::string> references() const override
    {
        return hasItem ? std::vector<std::string>{item} : std::vector<std::string>{};
    }

    bool hasItem = false;
    std::string item;
    std::array<double, 16> matrix{};
};

class InstanceNodeView final : public ElementView<IInstance>
{
public:
    using ElementView::ElementView;

    // An instance holds a single item, so a second attach replaces the first. Gives -1 for a null
    // name or a read-only view, or else the code of checkElementName, and in both cases the old
    // item stays.
    std::int32_t attach(const char* name) override
    {
        if (!name || !editable())
            return -1;
        const std::int32_t check = checkElementName(*this, name);
        if (check != 0)
            return check;
        instance().hasItem = true;
        instance().item = name;
        return 0;
    }
    void detach() override
    {
        if (!editable())
            return;
        instance().hasItem = false;
        instance().item.clear();
    }
    const char* get_item() const override { return instance().hasItem ? instance().item.c_str() : nullptr; }
    // Reads 16 values from the pointer. A null pointer or a read-only view leaves the matrix as it
    // is, with no sign to the caller.
    void set_matrix(const double* matrix) override
    {
        if (editable() && matrix)
            std::copy(matrix, matrix + 16, instance().matrix.begin());
    }
    // The caller must provide room for 16 values.
    void get_matrix(double* matrix) const override
    {
        std::copy(instance().matrix.begin(), instance().matrix.end(), matrix);
    }

private:
    InstanceNodeElement& instance() const { return static_cast<InstanceNodeElement&>(*data()); }
};

IInterface* InstanceNodeElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                          bool editable) const
{
    return new InstanceNodeView(self, name, editable);
}

} // namespace

std::shared_ptr<SceneKindElement> makeInstanceNodeElement()
{
    return std::make_shared<InstanceNodeElement>();
}

} // namespace rsdk::impl
