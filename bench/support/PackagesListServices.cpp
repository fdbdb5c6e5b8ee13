/*
 * Sets up the command manager, data modifier and packages list for a benchmark, and feeds the list
 * with records built from a package, its path and its uid.
 */
#include "bench/support/PackagesListServices.h"

#include "core/CommandManager.h"
#include "data/DataModifierAsync.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Ptv::Bench {

PackagesListServices::PackagesListServices()
{
    commands = m_components.add(new Ptv::Core::CommandManager());
    // The modifier is built on the command manager, so that one has to be added first.
    modifier = m_components.add(new Ptv::Data::DataModifierAsync(commands));
    packages = m_components.add(new Ptv::MVXDataControl::PackagesListManager());
}

PackagesListServices::~PackagesListServices() = default;

Ptv::MVXDataControl::PackageToLoad PackagesListServices::record(Ptv::MVXData::Content::Package* package,
                                                                const QString& path, std::uint32_t uid)
{
    Ptv::MVXDataControl::PackageToLoad result;
    result.uid = uid;
    result.path = path;
    result.package = package;
    return result;
}

void PackagesListServices::registerPackage(Ptv::MVXData::Content::Package* package, const QString& path,
                                           std::uint32_t uid)
{
    // Registration takes a list of records; here it holds just one.
    packages->registerPackages({record(package, path, uid)});
}

} // namespace Ptv::Bench
