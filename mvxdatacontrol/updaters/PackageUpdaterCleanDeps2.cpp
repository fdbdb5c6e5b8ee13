#include "mvxdatacontrol/updaters/PackageUpdaterCleanDeps2.h"
