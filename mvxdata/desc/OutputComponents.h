#pragma once

#include <string>
#include <vector>

#include "core/Singleton.h"

namespace Ptv::MVXData::Desc {

/// The component sets an output usage may name ("RGBA", "RGB", "RG", "R",
/// "G", "B", "A"; the first is the default). Created on first request and
/// kept until the process ends.
class OutputComponents : public Ptv::Core::Singleton<OutputComponents>
{
    friend class Ptv::Core::Singleton<OutputComponents>;

public:
    /// "RGBA".
    const std::string& getDefaultComponents() const;
    const std::vector<std::string>& getComponentSets() const;

private:
    OutputComponents();

    std::vector<std::string> m_componentSets;
};

} // namespace Ptv::MVXData::Desc
