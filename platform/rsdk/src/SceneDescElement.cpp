// The scene element ("Scene"): root group, options and camera instance by
// name; it makes the render contexts.

#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/src/Library.h"
#include "platform/rsdk/src/RenderContext.h"
#include "platform/rsdk/src/SceneKinds.h"
#include "platform/rsdk/src/Transaction.h"

#include <algorithm>
#include <array>

namespace rsdk::impl {

namespace {

// Refers to the other elements by name, not by pointer, so a name may lead nowhere until
// create_render_context looks it up. An empty string means unset.
class SceneDescElement final : public SceneKindElement
{
public:
    Element_type elementType() const override { return ELEMENT_TYPE_SCENE; }
    const std::string& typeName() const override
    {
        static const std::string name = "Scene";
        return name;
    }
    std::shared_ptr<ElementData> clone() const override { return std::make_shared<SceneDescElement>(*this); }
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;

    std::string rootgroup;
    std::string options;
    std::string cameraInstance;
};

bool isRenderMode(const std::string& mode)
{
    static const std::array<const char*, 7> modes = {"ogl", "irt", "iray", "blend",
                                                      "irt_cloud", "iray_cloud", "nitro_cloud"};
    // The comparison is by content and exact: "irt" matches, "IRT" and "irt " do not.
    return std::any_of(modes.begin(), modes.end(), [&](const char* name) { return mode == name; });
}

class SceneDescView final : public ElementView<IScene>
{
public:
    using ElementView::ElementView;

    // Takes the name without looking the element up; whether it is a group is tested only when a
    // render context is made. The same holds for the options.
    std::int32_t set_rootgroup(const char* name) override { return setName(&SceneDescElement::rootgroup, name); }
    const char* get_rootgroup() const override { return text(scene().rootgroup); }
    std::int32_t set_options(const char* name) override { return setName(&SceneDescElement::options, name); }
    const char* get_options() const override { return text(scene().options); }
    std::int32_t set_camera_instance(const char* name) override
    {
        if (!name || !editable())
            return -1;
        // Stricter than setName: the name check's own code is passed on unchanged, and the old
        // camera instance stays on any failure.
        const std::int32_t check = checkElementName(*this, name);
        if (check != 0)
            return check;
        // The element can be looked up only through a transaction; for a view without one the kind
        // test is skipped.
        if (Transaction* own = transaction()) {
            const auto element = own->find(name);
            if (!element || element->elementType() != ELEMENT_TYPE_INSTANCE)
                return -4;
        }
        scene().cameraInstance = name;
        return 0;
    }
    const char* get_camera_instance() const override { return text(scene().cameraInstance); }

    // The tests run from the arguments to the scene's contents and the first failure sets the
    // code: an unknown mode on a scene without a root group gives -3, not -4. The context stays
    // null unless every test passes.
    IRender_context* create_render_context(ITransaction* transaction, const char* renderMode,
                                           std::int32_t* errors) override
    {
        std::int32_t error = 0;
        IRender_context* context = nullptr;
        Transaction* own = transactionOf(transaction);
        if (!transaction || !renderMode || !own) {
            // Covers a null argument and a transaction that transactionOf does not yield one for.
            error = -1;
        } else if (name().empty() || !own->find(name())) {
            // The scene itself has to be found, by its name, in the transaction passed in, which
            // need not be the one the view came from.
            error = -2;
        } else if (!isRenderMode(renderMode)) {
            error = -3;
        } else if (!hasKind(*own, scene().rootgroup, ELEMENT_TYPE_GROUP)
                   || !hasKind(*own, scene().options, ELEMENT_TYPE_OPTIONS)
                   || (!scene().cameraInstance.empty()
                       && !hasKind(*own, scene().cameraInstance, ELEMENT_TYPE_INSTANCE))) {
            // Root group and options are required, since hasKind is false for an empty name. The
            // camera instance may be unset, but once named it has to be an instance.
            error = -4;
        } else {
            int scripted = 0;
            // A scripted value other than 0 is handed out as the error code itself, and no context
            // is made.
            if (Library::get().takeScript("IScene::create_render_context", scripted) && scripted != 0)
                error = scripted;
            else
                context = makeRenderContext(own->storeRecord()->state(), renderMode, scene().options);
        }
        // The caller may pass null for `errors`; it then learns of a failure only from the null
        // context.
        if (errors)
            *errors = error;
        return context;
    }

private:
    SceneDescElement& scene() const { return static_cast<SceneDescElement&>(*data()); }
    // Turns an unset name into null, so the getters do not hand out an empty string.
    static const char* text(const std::string& value) { return value.empty() ? nullptr : value.c_str(); }
    static bool hasKind(const Transaction& transaction, const std::string& name, Element_type type)
    {
        const auto element = name.empty() ? nullptr : transaction.find(name);
        return element && element->elementType() == type;
    }
    // The pointer to member lets one body serve both the root group and the options. An empty name
    // is accepted and unsets the reference.
    std::int32_t setName(std::string SceneDescElement::*member, const char* name)
    {
        if (!name || !editable())
            return -1;
        scene().*member = name;
        return 0;
    }
};

IInterface* SceneDescElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                       bool editable) const
{
    return new SceneDescView(self, name, editable);
}

} // namespace

// The new element starts with all three names unset, so no render context can be made from it
// until root group and options are set.
std::shared_ptr<SceneKindElement> makeSceneDescElement()
{
    return std::make_shared<SceneDescElement>();
}

} // namespace rsdk::impl
