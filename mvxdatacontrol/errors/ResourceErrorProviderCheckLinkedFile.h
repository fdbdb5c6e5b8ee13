#pragma once

#include <memory>
#include <string>

#include <QSharedPointer>
#include <QString>
#include <QStringList>

namespace Ptv::Core {
class Msg;
}

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Resource;
}

namespace Ptv::MVXDataControl::Errors {

/// "Check the Aliases are defined in your project: " followed by the
/// distinct URL schemes of the paths (in first-seen order, joined with ",
/// "), as a message of the given type; null when no path has a scheme: a
/// path that still begins with one names an alias that was not resolved.
QSharedPointer<Ptv::Core::Msg> makeUnresolvedAliasesMessage(const QStringList& paths, int type);

/// Warns when the file behind a linked resource is missing ("Linked file
/// not found: " and the path, or "No file that match this resource can be
/// found: " for a path with variables such as $(udim)). One provider per
/// resource whose bytes live in a file: it watches the resource's path (the
/// file path and the source, whichever names the file now) and the file on
/// disk, and checks the resource on a 500 ms coarse timer after any such
/// change (so about 500 ms after it was made, when an event loop runs).
/// The messages hang on the attribute that holds the path.
class ResourceErrorProviderCheckLinkedFile
{
public:
    ResourceErrorProviderCheckLinkedFile();
    ~ResourceErrorProviderCheckLinkedFile();
    ResourceErrorProviderCheckLinkedFile(const ResourceErrorProviderCheckLinkedFile&) = delete;
    ResourceErrorProviderCheckLinkedFile& operator=(const ResourceErrorProviderCheckLinkedFile&) = delete;

    /// The provider key of the messages.
    static const std::string& providerName();
    /// Resources whose bytes are not embedded in the package.
    static bool appliesTo(const Ptv::Data::BaseObject* object);

    /// Binds the provider to the resource and starts watching it.
    void setResource(Ptv::MVXData::Content::Resource* resource);
    /// The factory's hand-over.
    void attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext* context);

    /// Checks the resource at once (what the timer does).
    void checkNow();
    /// Whether a check waits for the timer.
    bool isCheckPending() const;
    /// The path watched on disk now; empty when nothing is watched.
    QString getWatchedPath() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl::Errors
