#pragma once

#include "mvxdatacontrol/io/IDataVersionReader.h"

namespace Ptv::Core::Extensions {

/// A version reader that gives a file's updater version.
class IUpdaterVersionReader : public IDataVersionReader
{
};

} // namespace Ptv::Core::Extensions
