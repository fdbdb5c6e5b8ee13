// The file-based resource elements: light profiles ("Lightprofile") and
// BSDF measurements ("Bsdf_measurement").

#include "platform/rsdk/Resources.h"
#include "platform/rsdk/src/ResourceElements.h"
#include "platform/rsdk/src/SceneKinds.h"

#include <filesystem>

namespace rsdk::impl {

namespace {

// One class serves both kinds: m_type, set once at construction, picks the type name, the element
// type and the view.
class FileResourceElement final : public SceneKindElement
{
public:
    explicit FileResourceElement(Element_type type) : m_type(type) {}
    Element_type elementType() const override { return m_type; }
    const std::string& typeName() const override
    {
        // Static because the name is returned by reference and has to outlive the call.
        static const std::string profile = "Lightprofile";
        static const std::string measurement = "Bsdf_measurement";
        return m_type == ELEMENT_TYPE_LIGHTPROFILE ? profile : measurement;
    }
    std::shared_ptr<ElementData> clone() const override { return std::make_shared<FileResourceElement>(*this); }
    IInterface* makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                         bool editable) const override;

    // The two paths below count only while this is true; the views give null for both otherwise.
    bool hasFile = false;
    std::string originalFile;
    std::string file;

private:
    Element_type m_type;
};

/// Loads the file into the element: the codes of Resources.h.
std::int32_t loadResource(const ElementViewBase& view, FileResourceElement& element, const char* path)
{
    // All tests come before the first assignment, so a failed load leaves the element showing the
    // file it had.
    if (!path || !view.editable())
        return -1;
    const std::string resolved = resolveResourceFile(view, path);
    if (resolved.empty())
        return -2;
    std::error_code error;
    // With an error code file_size does not throw; on failure it returns the largest value, not 0,
    // so `error` has to be tested as well. An empty file and one whose size cannot be read both
    // give -4.
    if (std::filesystem::file_size(resolved, error) == 0 || error)
        return -4;
    element.hasFile = true;
    element.originalFile = path;
    element.file = resolved;
    return 0;
}

class LightprofileView final : public ElementView<ILightprofile>
{
public:
    using ElementView::ElementView;
    // The two unnamed arguments are ignored, and degree and flags are only checked, not kept. The
    // checks run before the file is looked for: degree 2 with a missing file gives -3, not -2,
    // while a null path gives -1 whatever the rest is.
    std::int32_t reset_file(const char* path, std::uint32_t, std::uint32_t, std::int32_t degree,
                            std::uint32_t flags) override
    {
        if (!path)
            return -1;
        if ((degree != 0 && degree != 1)
            || (flags != LIGHTPROFILE_CLOCKWISE && flags != LIGHTPROFILE_COUNTER_CLOCKWISE))
            return -3;
        return loadResource(*this, profile(), path);
    }
    // The pointer leads into the element's own string, so a later successful reset_file on the
    // same data can make it stale.
    const char* get_filename() const override { return profile().hasFile ? profile().file.c_str() : nullptr; }
    const char* get_original_filename() const override
    {
        return profile().hasFile ? profile().originalFile.c_str() : nullptr;
    }

private:
    // The unchecked cast relies on makeView, which creates this view only for a
    // FileResourceElement.
    FileResourceElement& profile() const { return static_cast<FileResourceElement&>(*data()); }
};

class BsdfMeasurementView final : public ElementView<IBsdf_measurement>
{
public:
    using ElementView::ElementView;
    std::int32_t reset_file(const char* path) override { return loadResource(*this, measurement(), path); }
    const char* get_filename() const override
    {
        return measurement().hasFile ? measurement().file.c_str() : nullptr;
    }
    const char* get_original_filename() const override
    {
        return measurement().hasFile ? measurement().originalFile.c_str() : nullptr;
    }

private:
    FileResourceElement& measurement() const { return static_cast<FileResourceElement&>(*data()); }
};

// The view is given `self`, not `this`, so that it works on the data through the shared pointer.
IInterface* FileResourceElement::makeView(const std::shared_ptr<ElementData>& self, const std::string& name,
                                          bool editable) const
{
    if (m_type == ELEMENT_TYPE_LIGHTPROFILE)
        return new LightprofileView(self, name, editable);
    return new BsdfMeasurementView(self, name, editable);
}

} // namespace

std::shared_ptr<SceneKindElement> makeLightprofileElement()
{
    return std::make_shared<FileResourceElement>(ELEMENT_TYPE_LIGHTPROFILE);
}

std::shared_ptr<SceneKindElement> makeBsdfMeasurementElement()
{
    return std::make_shared<FileResourceElement>(ELEMENT_TYPE_BSDF_MEASUREMENT);
}

// Fills the element directly, without the lookup and size test of loadResource. With an empty
// `resolved` the original path is dropped too, so the element looks as if freshly made.
std::shared_ptr<ElementData> makeFileResourceElement(bool lightProfile, const std::string& original,
                                                     const std::string& resolved)
{
    auto element =
        std::make_shared<FileResourceElement>(lightProfile ? ELEMENT_TYPE_LIGHTPROFILE : ELEMENT_TYPE_BSDF_MEASUREMENT);
    if (!resolved.empty()) {
        element->hasFile = true;
        element->originalFile = original;
        element->file = resolved;
    }
    return element;
}

} // namespace rsdk::impl
