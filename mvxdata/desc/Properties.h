#pragma once

#include <map>
#include <string>

#include <QString>

namespace Ptv::MVXData::Desc {

/// Editing hints of a description record ("valueInterpretation", "min",
/// "label0" ...), sorted by key.
using Properties = std::map<std::string, QString>;

/// Stores `value` under `key`. An absent key is inserted (true); a present
/// key is replaced when `overwrite` is set (true) and otherwise left as it
/// is (false).
bool setProperty(Properties& properties, const std::string& key, const QString& value,
                 bool overwrite);

/// The value stored under `key`, or one process-wide empty text when the
/// key is absent.
const QString& getProperty(const Properties& properties, const std::string& key);

} // namespace Ptv::MVXData::Desc
