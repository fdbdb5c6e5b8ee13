#pragma once

#include "module/CompoundDesc.h"

namespace Ptv::Module {

/// Description of an enum type, shared by every type that names it. Enum
/// types compare by this name; the items (name, value, label) belong to the
/// value layer.
class EnumDesc : public CompoundDesc
{
public:
    explicit EnumDesc(std::string name);
    ~EnumDesc() override;
};

} // namespace Ptv::Module
