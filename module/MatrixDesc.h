#pragma once

#include <cstdint>

#include "module/Type.h"

namespace Ptv::Module {

/// Description of a matrix type: the type of one element and the two
/// dimensions (a matrix holds dim0 x dim1 elements).
class MatrixDesc
{
public:
    MatrixDesc(Type element, std::uint64_t dim0, std::uint64_t dim1)
        : element(std::move(element))
        , dim0(dim0)
        , dim1(dim1)
    {
    }

    Type element;
    std::uint64_t dim0 = 0;
    std::uint64_t dim1 = 0;
};

} // namespace Ptv::Module
