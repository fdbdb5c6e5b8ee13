#pragma once

#include <QVariant>

#include <string>
#include <unordered_map>

namespace Ptv::IRay {

/// Free-form metadata of a parameter by key.
using MetadataDict = std::unordered_map<std::string, QVariant>;

} // namespace Ptv::IRay
