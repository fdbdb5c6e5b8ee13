#include "mvxdatacontrol/io/InterfaceDB.h"

#include "core/ComponentsTable.h"
#include "mvxdatacontrol/io/MVXARDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXARImporter.h"
#include "mvxdatacontrol/io/MVXASMDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXASMImporter.h"
#include "mvxdatacontrol/io/MVXDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/MVXUpdaterVersionReader.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater11000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater14547FixAliasedUrl.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater15284ChangeUrls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17091ChangeResourcesType.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater17134fixpkgurls.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater19817vf6.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20104.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20174.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20175.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20176.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20177.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20178.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater20179.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201710.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201801.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201802.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201803.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201804.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201805MDL14FresnelLayer.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201806MDL14AnnoUsage.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201901.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201902.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater201903.h"

namespace Ptv::MVXDataControl {

namespace {

template <typename T, typename... Args>
void registerComponent(Args&&... args)
{
    Ptv::Core::ComponentsTable::addComponent<T>(new T(std::forward<Args>(args)...));
}

/// The version 1.1.0.N of the updaters.
Ptv::Core::Extensions::DataVersion updaterVersion(quint32 build)
{
    return Ptv::Core::Extensions::DataVersion(1, 1, 0, build);
}

/// An updater of version 1.1.0.N, created with the option byte 0.
template <typename T>
void registerUpdater(quint32 build)
{
    registerComponent<T>(updaterVersion(build), quint8(0));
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

    // Updaters, one row each, in ascending build number N (version
    // 1.1.0.N), format and package updaters interleaved. The object-model
    // package updaters and the format updaters from 1.1.0.201904 on take the
    // rows marked for them, in that place, as they are built.
    registerComponent<MVXFormatUpdater11000>(updaterVersion(11000), updaterVersion(7049), quint8(0));
    // PackageUpdater11231 (11231)
    // PackageUpdaterCleanDeps (11517)
    // PackageUpdaterNewUids (11829)
    // PackageUpdaterDiffuseToBaseColor (14365)
    registerUpdater<MVXFormatUpdater14547FixAliasedUrl>(14547);
    // PackageUpdaterEngineV4 (15151)
    registerUpdater<MVXFormatUpdater15284ChangeUrls>(15284);
    // PackageUpdaterCleanDeps2 (15933)
    registerUpdater<MVXFormatUpdater17091ChangeResourcesType>(17091);
    registerUpdater<MVXFormatUpdater17134fixpkgurls>(17134);
    registerUpdater<MVXFormatUpdater19817vf6>(19817);
    registerUpdater<MVXFormatUpdater20104>(20104);
    // PackageUpdater20171 (20171)
    // PackageUpdater20172 (20172)
    // PackageUpdater20173 (20173)
    registerUpdater<MVXFormatUpdater20174>(20174);
    registerUpdater<MVXFormatUpdater20175>(20175);
    registerUpdater<MVXFormatUpdater20176>(20176);
    registerUpdater<MVXFormatUpdater20177>(20177);
    registerUpdater<MVXFormatUpdater20178>(20178);
    registerUpdater<MVXFormatUpdater20179>(20179);
    registerUpdater<MVXFormatUpdater201710>(201710);
    registerUpdater<MVXFormatUpdater201801>(201801);
    registerUpdater<MVXFormatUpdater201802>(201802);
    registerUpdater<MVXFormatUpdater201803>(201803);
    registerUpdater<MVXFormatUpdater201804>(201804);
    registerUpdater<MVXFormatUpdater201805MDL14FresnelLayer>(201805);
    registerUpdater<MVXFormatUpdater201806MDL14AnnoUsage>(201806);
    registerUpdater<MVXFormatUpdater201901>(201901);
    registerUpdater<MVXFormatUpdater201902>(201902);
    registerUpdater<MVXFormatUpdater201903>(201903);
    // MVXFormatUpdater201904 (201904)
    // MVXFormatUpdater202001 (202001)
    // MVXFormatUpdater202002 (202002)
    // MVXFormatUpdater202003MDLSDK20200000 (202003)
    // MVXFormatUpdater202004 (202004)
    // MVXFormatUpdater202005MDLSDK20200000 (202005)
    // MVXFormatUpdater202101 (202101)
    // MVXFormatUpdater202102MDLPtvMaterials (202102)
    // MVXFormatUpdater202103 (202103)
    // MVXFormatUpdater202104 (202104)
    // MVXFormatUpdater202105 (202105)
    // MVXFormatUpdater202201 (202201)
    // MVXFormatUpdater202202IraySdk (202202)
    // MVXFormatUpdater202203StructureOutputNode (202203)
    // MVXFormatUpdater202204MDLOutput (202204)
    // MVXFormatUpdater202301 (202301)
    // MVXFormatUpdater202302RemoveStructureGraphs (202302)
    // MVXFormatUpdater202401MoveBackComment (202401)
    // MVXFormatUpdater202501 (202501)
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
