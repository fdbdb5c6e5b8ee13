#include "mvxdatacontrol/errors/ResourceErrorProviderCheckLinkedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTimerEvent>
#include <QUrl>

#include "core/Msg.h"
#include "core/UrlUtils.h"
#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/errors/ErrorReports.h"
#include "mvxdatacontrol/errors/ErrorTexts.h"
#include "mvxdatacontrol/graph/ResourceFileWatch.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
using Ptv::MVXData::Content::ExternalCopy;
using Ptv::MVXData::Content::Resource;

QSharedPointer<Msg> makeUnresolvedAliasesMessage(const QStringList& paths, int type)
{
    QStringList schemes;
    for (const QString& path : paths) {
        // A drive path ("c:/w") has no "://", so it names no scheme; an alias
        // keeps its name as written (a one-letter alias is not a drive).
        const QString scheme = Ptv::Core::UrlUtils::getScheme(path);
        if (!scheme.isEmpty() && !schemes.contains(scheme))
            schemes.append(scheme);
    }
    if (schemes.isEmpty())
        return {};
    for (QString& scheme : schemes)
        scheme = escapeForMessage(scheme);
    return QSharedPointer<Msg>::create(
        QStringLiteral("Check the Aliases are defined in your project: ") + schemes.join(QStringLiteral(", ")), type);
}

/// The watching and checking of one resource.
class ResourceErrorProviderCheckLinkedFile::Impl : public QObject
{
public:
    explicit Impl(Resource* resource)
        : m_resource(resource)
    {
        m_pathListener.connect([this](const Ptv::Data::DataMessage&) { updateWatchedFile(); });
        // Both places a path can live in are listened to, whichever the
        // resource uses now: a resource that changes between a file path
        // and a linked copy is still followed.
        resource->filepath.addListener(m_pathListener);
        resource->source.addListener(m_pathListener);
        updateWatchedFile();
    }

    ~Impl() override
    {
        if (m_timerId > 0)
            killTimer(m_timerId);
        m_watch.reset();
        if (Resource* resource = m_resource.get()) {
            resource->filepath.removeListener(&m_pathListener);
            resource->source.removeListener(&m_pathListener);
        }
    }

    /// Rebuilds the file watch from the current path and arms the timer.
    void updateWatchedFile()
    {
        QString path;
        if (Resource* resource = m_resource.get(); resource && resource->isAttachedToRoot()) {
            if (ResourceListener* listener = ResourceListener::getOrCreate(m_resource))
                path = listener->getFilePath();
        }
        watchPath(path);
        armTimer();
    }

    /// Watches the file (or the tile files) of the path: local, absolute
    /// paths only; an aliased path names no file that could appear.
    void watchPath(const QString& path)
    {
        const QString local = localFilePath(path);
        if (m_watch && m_watch->filePath() == local)
            return;
        m_watch.reset();
        if (local.isEmpty() || QFileInfo(local).isRelative())
            return;
        m_watch = std::make_unique<ResourceFileWatch>(local);
        QObject::connect(m_watch.get(), &ResourceFileWatch::existChanged, this, [this](bool) { armTimer(); });
    }

    void armTimer()
    {
        if (m_timerId == 0)
            m_timerId = startTimer(500, Qt::CoarseTimer);
    }

    void timerEvent(QTimerEvent* event) override
    {
        if (event->timerId() != m_timerId)
            return;
        checkLinkedFile();
        if (m_timerId > 0)
            killTimer(m_timerId);
        m_timerId = 0;
    }

    void checkNow()
    {
        if (m_timerId > 0)
            killTimer(m_timerId);
        m_timerId = 0;
        checkLinkedFile();
    }

    /// Builds the messages and reports them on the attribute that holds the
    /// path now.
    void checkLinkedFile()
    {
        Resource* resource = m_resource.get();
        if (!resource || !resource->isAttachedToRoot())
            return;
        ResourceListener* listener = ResourceListener::getOrCreate(m_resource);
        if (!listener)
            return;
        QSharedPointer<Msg> report;
        const ResourceListener::SourceKind kind = listener->getSourceKind();
        const QString path = listener->getFilePath();
        // Bytes embedded since the provider was made are no linked file.
        if (kind != ResourceListener::Embedded && !listener->checkLinkedFiles()) {
            const QString text =
                (listener->hasPathVariables()
                     ? QCoreApplication::translate("QObject", "No file that match this resource can be found: ")
                     : QCoreApplication::translate("QObject", "Linked file not found: ")) +
                escapeForMessage(path);
            appendMessage(report, text, Msg::Warning);
            appendChildMessage(report, makeUnresolvedAliasesMessage({path}, Msg::Warning));
        }
        Ptv::Data::BaseObject* target = &resource->filepath;
        if (auto* copy = resource->source.childAs<ExternalCopy>())
            target = &copy->filename;
        // The report moves with the path: the place it left is cleared.
        if (m_lastTarget && m_lastTarget.get() != target)
            reportProviderMessages(m_lastTarget, {}, providerName());
        m_lastTarget = target;
        reportProviderMessages(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(target), report, providerName());
    }

    /// The local file a path or file URL names; empty for other URLs.
    static QString localFilePath(const QString& path)
    {
        const QString normalized = Ptv::Core::UrlUtils::normalizeDriveLetter(path);
        if (!Ptv::Core::UrlUtils::hasScheme(normalized))
            return normalized;
        const QUrl url(normalized, QUrl::TolerantMode);
        return url.isLocalFile() ? Ptv::Core::UrlUtils::localFile(url) : QString();
    }

    Ptv::Data::DataPointerBox<Resource> m_resource;
    std::unique_ptr<ResourceFileWatch> m_watch;
    int m_timerId = 0;
    // Kinds 1 and 2 (a value, or something below, changed), 8 and 16 (the
    // source replaced).
    Ptv::Data::ListenerBridge<7, 27> m_pathListener;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> m_lastTarget;
};

ResourceErrorProviderCheckLinkedFile::ResourceErrorProviderCheckLinkedFile() = default;
ResourceErrorProviderCheckLinkedFile::~ResourceErrorProviderCheckLinkedFile() = default;

const std::string& ResourceErrorProviderCheckLinkedFile::providerName()
{
    static const std::string name("ResourceErrorProviderCheckLinkedFile");
    return name;
}

bool ResourceErrorProviderCheckLinkedFile::appliesTo(const Ptv::Data::BaseObject* object)
{
    // Every content object the checks look at is a structure: attributes,
    // lists and unions are turned away before any type test.
    if (!object || !object->isStruct())
        return false;
    const auto* resource = dynamic_cast<const Resource*>(object);
    if (!resource)
        return false;
    return ResourceListener::getSourceKindFromBox(ResourceListener::ResourceBox(const_cast<Resource*>(resource))) !=
           ResourceListener::Embedded;
}

void ResourceErrorProviderCheckLinkedFile::setResource(Resource* resource)
{
    m_impl.reset();
    if (resource)
        m_impl = std::make_unique<Impl>(resource);
}

void ResourceErrorProviderCheckLinkedFile::attach(Ptv::Data::BaseObject* object, Ptv::Data::ModificationContext*)
{
    setResource(dynamic_cast<Resource*>(object));
}

void ResourceErrorProviderCheckLinkedFile::checkNow()
{
    if (m_impl)
        m_impl->checkNow();
}

bool ResourceErrorProviderCheckLinkedFile::isCheckPending() const
{
    return m_impl && m_impl->m_timerId != 0;
}

QString ResourceErrorProviderCheckLinkedFile::getWatchedPath() const
{
    return m_impl && m_impl->m_watch ? m_impl->m_watch->filePath() : QString();
}

} // namespace Ptv::MVXDataControl::Errors
