#pragma once

#include "core/PathNames.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/scene/FileResource.h"
#include "iray/scene/ResourceMgr.h"
#include "iray/scene/SceneElement.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Ptv::IRay {

/// What a `FileResource` asks of the element of its kind.
class FileResource::Data
{
public:
    virtual ~Data() = default;
    virtual const std::string& getName() const = 0;
    virtual bool getFilename(std::string& fileName) const = 0;
    virtual bool resetFile(const std::string& path) = 0;
};

/// The element of a file-based resource (a light profile, a BSDF
/// measurement) with its loading from a file. The folder of an absolute
/// file is searched by the renderer while this element holds it.
template<class T>
class ResourceFileElement final : public FileResource::Data
{
public:
    /// Hands the file to the element; the SDK's result code.
    using Load = std::function<std::int32_t(T*, const char*)>;

    ResourceFileElement(Context* context, const std::string& name, const char* typeName, Load load)
        : element(context, name, typeName), m_load(std::move(load))
    {
        element.ensureElement();
    }
    ResourceFileElement(const ResourceFileElement&) = delete;
    ResourceFileElement& operator=(const ResourceFileElement&) = delete;
    ~ResourceFileElement() override { holdFolder({}); }

    const std::string& getName() const override { return element.getName(); }

    /// The file the renderer reports for the element.
    bool getFilename(std::string& fileName) const override
    {
        bool found = false;
        element.readElement([&](const T* resource) {
            if (const char* name = resource->get_filename(); name && *name) {
                fileName = name;
                found = true;
            }
            return true;
        });
        return found;
    }

    /// Loads the file through the element's load; an absolute path of a
    /// missing file fails at once.
    bool resetFile(const std::string& path) override
    {
        const QFileInfo info(QString::fromStdString(path));
        std::string handed = path;
        if (info.isAbsolute()) {
            if (!info.exists())
                return false;
            handed = Ptv::Core::PathNames::bytes(info.fileName());
            holdFolder(Ptv::Core::PathNames::bytes(Ptv::Core::PathNames::canonical(info.absolutePath())));
        }
        // Opened for the element: a slot of the opening may end it (and the
        // resource with it).
        TransactionGuard guard = element.openCounted();
        if (!guard.isValid())
            return false;
        const rsdk::Handle<rsdk::IInterface> edited(guard->edit(element.getName().c_str()));
        const auto resource = edited.template as<T>();
        if (!resource)
            return false;
        const std::int32_t result = m_load(resource.get(), handed.c_str());
        if (result == 0)
            return true;
        if (const char* text = loadErrorText(result))
            element.logError(text);
        return false;
    }

    static const char* loadErrorText(std::int32_t result)
    {
        switch (result) {
        case -1:
            return "Invalid parameters (NULL pointer).";
        case -2:
            return "Failure to resolve the given filename, e.g., the file does not exist.";
        case -3:
            return "'degree' or 'flags' is invalid (exactly one of #mi::neuraylib::LIGHTPROFILE_COUNTER_CLOCKWISE "
                   "or #mi::neuraylib::LIGHTPROFILE_COUNTER_CLOCKWISE must be set).";
        case -4:
            return "File format error.";
        default:
            return nullptr;
        }
    }

    SceneElement<T> element;

private:
    /// Holds the folder (none when empty) in place of the one held before.
    void holdFolder(const std::string& folder)
    {
        if (folder == m_folder)
            return;
        Context* context = element.getContext();
        const auto resources = context ? context->getResourceMgr().lock() : nullptr;
        if (resources && !folder.empty())
            resources->holdResourcePath(folder);
        if (resources && !m_folder.empty())
            resources->releaseResourcePath(m_folder);
        m_folder = resources ? folder : std::string();
    }

    Load m_load;
    std::string m_folder;
};

} // namespace Ptv::IRay
