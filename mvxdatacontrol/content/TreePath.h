#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace Ptv::MVXDataControl {

/// Address of a node of a metadata tree: the names (UTF-8) of the groups
/// on the way and of the node itself, outermost first. The empty path is
/// the tree itself. Names are compared as exact bytes and may hold "/".
struct TreePath
{
    std::vector<std::string> names;

    TreePath() = default;
    TreePath(std::initializer_list<std::string> list)
        : names(list)
    {
    }
    explicit TreePath(std::vector<std::string> list)
        : names(std::move(list))
    {
    }

    bool empty() const { return names.empty(); }
};

} // namespace Ptv::MVXDataControl
