#pragma once

#include <string>

namespace Ptv::MVXData::Desc {

/// The graph input a parameter is to follow: its identifier and its
/// value-type word.
struct InputInfo
{
    std::string identifier;
    unsigned int type = 0;
};

} // namespace Ptv::MVXData::Desc
