#pragma once

#include <string>

namespace Ptv::MVXData::Desc {

/// The parameter of a filter's "__main__" set that names the package
/// resource a node of that filter uses: "maskvectorresourcepath" (blend),
/// "vectorresourcepath" (svg), "bitmapresourcepath" (bitmap) and "fontdata"
/// (text). Resource tracking and relocation find the parameter through
/// these, by kind or by filter identifier, never by its value type: the
/// font path is held as a STRING, the others as PATH. Null when the filter
/// uses no resource.
const char* resourcePathParameter(int kind);
const char* resourcePathParameter(const std::string& filterIdentifier);

} // namespace Ptv::MVXData::Desc
