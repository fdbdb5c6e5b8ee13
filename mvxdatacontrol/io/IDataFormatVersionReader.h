#pragma once

#include "mvxdatacontrol/io/IDataVersionReader.h"

namespace Ptv::Core::Extensions {

/// A version reader that gives a file's format version.
class IDataFormatVersionReader : public IDataVersionReader
{
};

} // namespace Ptv::Core::Extensions
