#pragma once

#include "mvxdatacontrol/package/PackageToLoad.h"

#include <QStringList>

namespace Ptv::Core {
class UrlAliases;
}

namespace Ptv::MVXDataControl {
class PackagesListManager;
}

namespace ProgramCommand {

class LoadedPackages;

/// Opens the input packages and, with `withDependencies`, everything they
/// depend on, breadth-first, each file once; then registers them all in the
/// packages list. 0 when every package was loaded; 1 at the first failure,
/// after writing "Cannot load: <path>" (an input) or "Cannot load dependency
/// from : <referring package>" lines and "Cannot load dependency: <path>"
/// to standard error. Nothing is registered after a failure.
int loadPackagesWithDependencies(Ptv::MVXDataControl::PackagesListManager& packagesList, const QStringList& inputs,
                                 const Ptv::Core::UrlAliases& aliases, bool withDependencies);

/// Loads one item: nothing when it already holds a package; otherwise its
/// path becomes canonical (when the file exists), a file already opened in
/// this loading is reused, and any other is read through the packages list
/// with the aliases' URL converters, making no backup. 0 on success, 1 when
/// the file cannot be read (its report is then logged under "Kestrune").
int loadPackage(Ptv::MVXDataControl::PackageToLoad& item, Ptv::MVXDataControl::PackagesListManager& packagesList,
                const LoadedPackages& loaded, const Ptv::Core::UrlAliases& aliases);

} // namespace ProgramCommand
