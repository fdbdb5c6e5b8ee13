#include "app/KestruneApplication.h"

#include "app/Services.h"
#include "core/ApplicationVersion.h"
#include "core/PathNames.h"
#include "core/TempFiles.h"
#include "image/codec/SurfaceCodecManager.h"
#include "image/plugins/FreeimageSurfaceCodecFactory.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace {

constexpr int majorVersion = 15;
constexpr int minorVersion = 0;
constexpr int patchVersion = 3;
constexpr int buildNumber = 2112;
const char* const commitText = "ce35c36e";
const char* const organisationName = "Pentavo";

// Base name of the executable: no folder, nothing from the first dot on.
QString programName(const char* executablePath)
{
    return QFileInfo(QString::fromLocal8Bit(executablePath ? executablePath : "")).baseName();
}

} // namespace

KestruneApplication::KestruneApplication(int& argc, char** argv)
    : m_application(argc, argv)
    , m_services(nullptr)
    , m_options(programName(argc > 0 ? argv[0] : nullptr), majorVersion, minorVersion, patchVersion, buildNumber,
                QString::fromLatin1(commitText))
{
    setApplicationInfo(argc > 0 ? argv[0] : nullptr);
    // The arguments are names of files as often as not, and a name is bytes:
    // each is taken as the door takes a path, every byte kept, where Qt's own
    // list would put U+FFFD in place of a byte that is not UTF-8.
    m_arguments = Ptv::Core::PathNames::arguments(argc, argv);
    // The temporary folder is made now, under the names just set: every run
    // starts by removing what killed runs left there, whether or not it
    // needs a temporary file later.
    Ptv::Core::TempFiles::instance();

    // Plug-ins come only from the "plugins" folder beside the executable.
    for (const QString& path : QCoreApplication::libraryPaths())
        QCoreApplication::removeLibraryPath(path);
    QDir plugins(QCoreApplication::applicationDirPath());
    if (plugins.cd(QStringLiteral("plugins")))
        QCoreApplication::addLibraryPath(plugins.path());

    Ptv::Image::Codec::SurfaceCodecManager::instance().registerFactory(
        QSharedPointer<FreeimageSurfaceCodecFactory>::create(std::map<QString, QVariant>()));

    m_services = new Services();
}

KestruneApplication::~KestruneApplication()
{
    Services* services = m_services;
    m_services = nullptr;
    delete services;

    if (Ptv::MVXDataControl::DataDescAccessor::isCreated())
        Ptv::MVXDataControl::DataDescAccessor::destroy();
    // The options, then the Qt application, go with the members.
}

void KestruneApplication::setApplicationInfo(const char* executablePath)
{
    Ptv::Core::ApplicationVersion& version = Ptv::Core::ApplicationVersion::instance();
    version.label.clear();
    version.init(majorVersion, minorVersion, patchVersion, buildNumber, QString::fromLatin1(commitText));
    QCoreApplication::setOrganizationName(QString::fromLatin1(organisationName));
    QCoreApplication::setApplicationName(programName(executablePath));
    QCoreApplication::setApplicationVersion(version.toString());
}

int KestruneApplication::run()
{
    return m_options.run(m_arguments);
}
