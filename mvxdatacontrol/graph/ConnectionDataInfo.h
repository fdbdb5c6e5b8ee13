#pragma once

#include <cstdint>
#include <string>

namespace Ptv::MVXDataControl {

/// One link as the connections listener reports it: receiving node uid,
/// input identifier, source node uid and source output uid.
struct ConnectionDataInfo
{
    std::uint32_t nodeUid = 0;
    std::string identifier;
    std::uint32_t connRef = 0;
    std::uint32_t connRefOutput = 0;

    friend bool operator==(const ConnectionDataInfo&, const ConnectionDataInfo&) = default;
};

} // namespace Ptv::MVXDataControl
