#include "mvxdatacontrol/io/InterfaceDB.h"

#include "core/ComponentsTable.h"
#include "mvxdatacontrol/io/MVXARDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXARImporter.h"
#include "mvxdatacontrol/io/MVXASMDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXASMImporter.h"
#include "mvxdatacontrol/io/MVXDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/MVXUpdaterVersionReader.h"

namespace Ptv::MVXDataControl {

namespace {

template <typename T, typename... Args>
void registerComponent(Args&&... args)
{
    Ptv::Core::ComponentsTable::addComponent<T>(new T(std::forward<Args>(args)...));
}

} // namespace

InterfaceDB::InterfaceDB()
{
    // Importers, in the order in which they are offered a URL.
    registerComponent<MVXImporter>();
    registerComponent<MVXARImporter>();
    registerComponent<MVXASMImporter>();

    // Format version readers, one per importer, then the updater version
    // reader.
    registerComponent<MVXDataFormatVersionReader>();
    registerComponent<MVXARDataFormatVersionReader>();
    registerComponent<MVXASMDataFormatVersionReader>();
    registerComponent<MVXUpdaterVersionReader>();

    // Updaters, in ascending build number, format and package updaters
    // interleaved; each gets the version 1.1.0.N and the option byte 0:
    //   MVXFormatUpdater11000 (1.1.0.11000, minimal version 1.1.0.7049),
    //   PackageUpdater11231, PackageUpdaterCleanDeps (11517),
    //   PackageUpdaterNewUids (11829), PackageUpdaterDiffuseToBaseColor
    //   (14365), MVXFormatUpdater14547FixAliasedUrl, PackageUpdaterEngineV4
    //   (15151), MVXFormatUpdater15284ChangeUrls, PackageUpdaterCleanDeps2
    //   (15933), MVXFormatUpdater17091ChangeResourcesType,
    //   MVXFormatUpdater17134fixpkgurls, MVXFormatUpdater19817vf6,
    //   MVXFormatUpdater20104, PackageUpdater20171, PackageUpdater20172,
    //   PackageUpdater20173, MVXFormatUpdater20174 ... MVXFormatUpdater20179,
    //   MVXFormatUpdater201710, MVXFormatUpdater201801 ...
    //   MVXFormatUpdater201806MDL14AnnoUsage, MVXFormatUpdater201901 ...
    //   MVXFormatUpdater201904, MVXFormatUpdater202001 ...
    //   MVXFormatUpdater202005MDLSDK20200000, MVXFormatUpdater202101 ...
    //   MVXFormatUpdater202105, MVXFormatUpdater202201 ...
    //   MVXFormatUpdater202204MDLOutput, MVXFormatUpdater202301,
    //   MVXFormatUpdater202302RemoveStructureGraphs,
    //   MVXFormatUpdater202401MoveBackComment, MVXFormatUpdater202501.
    // Each is registered here, in that order, as it becomes available, e.g.
    //   registerComponent<MVXFormatUpdater11000>(DataVersion(1, 1, 0, 11000),
    //                                            DataVersion(1, 1, 0, 7049), 0);
    //   registerComponent<PackageUpdater11231>(DataVersion(1, 1, 0, 11231), 0);
    // Until then no updater applies and files of the current format read
    // fully.
}

bool InterfaceDB::ensureRegistered()
{
    if (Ptv::Core::ComponentsTable::getComponent<InterfaceDB>())
        return false;
    // The registry lands behind its components.
    auto* registry = new InterfaceDB();
    Ptv::Core::ComponentsTable::addComponent<InterfaceDB>(registry);
    return true;
}

} // namespace Ptv::MVXDataControl
