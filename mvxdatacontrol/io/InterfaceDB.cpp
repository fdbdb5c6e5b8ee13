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
#include "mvxdatacontrol/updaters/MVXFormatUpdater201904.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202001.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202002.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202003MDLSDK20200000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202004.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202005MDLSDK20200000.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202101.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202102MDLPtvMaterials.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202103.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202104.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202105.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202201.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202202IraySdk.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202203StructureOutputNode.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202204MDLOutput.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202301.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202302RemoveStructureGraphs.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202401MoveBackComment.h"
#include "mvxdatacontrol/updaters/MVXFormatUpdater202501.h"
#include "mvxdatacontrol/updaters/PackageUpdater11231.h"
#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps.h"
#include "mvxdatacontrol/updaters/PackageUpdaterNewUids.h"
#include "mvxdatacontrol/updaters/PackageUpdaterDiffuseToBaseColor.h"
#include "mvxdatacontrol/updaters/PackageUpdaterEngineV4.h"
#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps2.h"
#include "mvxdatacontrol/updaters/PackageUpdater20171.h"
#include "mvxdatacontrol/updaters/PackageUpdater20172.h"
#include "mvxdatacontrol/updaters/PackageUpdater20173.h"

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
    // 1.1.0.N), format and package updaters interleaved.
    registerComponent<MVXFormatUpdater11000>(updaterVersion(11000), updaterVersion(7049), quint8(0));
    registerUpdater<PackageUpdater11231>(11231);
    registerUpdater<PackageUpdaterCleanDeps>(11517);
    registerUpdater<PackageUpdaterNewUids>(11829);
    registerUpdater<PackageUpdaterDiffuseToBaseColor>(14365);
    registerUpdater<MVXFormatUpdater14547FixAliasedUrl>(14547);
    registerUpdater<PackageUpdaterEngineV4>(15151);
    registerUpdater<MVXFormatUpdater15284ChangeUrls>(15284);
    registerUpdater<PackageUpdaterCleanDeps2>(15933);
    registerUpdater<MVXFormatUpdater17091ChangeResourcesType>(17091);
    registerUpdater<MVXFormatUpdater17134fixpkgurls>(17134);
    registerUpdater<MVXFormatUpdater19817vf6>(19817);
    registerUpdater<MVXFormatUpdater20104>(20104);
    registerUpdater<PackageUpdater20171>(20171);
    registerUpdater<PackageUpdater20172>(20172);
    registerUpdater<PackageUpdater20173>(20173);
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
    registerUpdater<MVXFormatUpdater201904>(201904);
    registerUpdater<MVXFormatUpdater202001>(202001);
    registerUpdater<MVXFormatUpdater202002>(202002);
    registerUpdater<MVXFormatUpdater202003MDLSDK20200000>(202003);
    registerUpdater<MVXFormatUpdater202004>(202004);
    registerUpdater<MVXFormatUpdater202005MDLSDK20200000>(202005);
    registerUpdater<MVXFormatUpdater202101>(202101);
    registerUpdater<MVXFormatUpdater202102MDLPtvMaterials>(202102);
    registerUpdater<MVXFormatUpdater202103>(202103);
    registerUpdater<MVXFormatUpdater202104>(202104);
    registerUpdater<MVXFormatUpdater202105>(202105);
    registerUpdater<MVXFormatUpdater202201>(202201);
    registerUpdater<MVXFormatUpdater202202IraySdk>(202202);
    registerUpdater<MVXFormatUpdater202203StructureOutputNode>(202203);
    registerUpdater<MVXFormatUpdater202204MDLOutput>(202204);
    registerUpdater<MVXFormatUpdater202301>(202301);
    registerUpdater<MVXFormatUpdater202302RemoveStructureGraphs>(202302);
    registerUpdater<MVXFormatUpdater202401MoveBackComment>(202401);
    registerUpdater<MVXFormatUpdater202501>(202501);
}

bool InterfaceDB::ensureRegistered()
{
    // The registry lands behind its components; the look-up and the
    // registration hold the table's mutex together, so that threads asking
    // first register it (and its components) once.
    bool made = false;
    Ptv::Core::ComponentsTable::getOrAddComponent<InterfaceDB>([&made] {
        made = true;
        return new InterfaceDB();
    });
    return made;
}

} // namespace Ptv::MVXDataControl
