/*
 * Writes and reads single entries of a property map, reporting whether a write took effect.
 */
#include "mvxdata/desc/Properties.h"

namespace Ptv::MVXData::Desc {

bool setProperty(Properties& properties, const std::string& key, const QString& value,
                 bool overwrite)
{
    const auto [it, inserted] = properties.try_emplace(key, value);
    if (inserted)
        return true;
    if (!overwrite)
        return false;
    it->second = value;
    return true;
}

const QString& getProperty(const Properties& properties, const std::string& key)
{
    // Static because the function returns a reference, which must stay valid after the call when
    // the key is absent.
    static const QString empty;
    const auto found = properties.find(key);
    return found == properties.end() ? empty : found->second;
}

} // namespace Ptv::MVXData::Desc
