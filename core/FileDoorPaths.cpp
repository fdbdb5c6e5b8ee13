#include "core/FileDoorPaths.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <unistd.h>

namespace Ptv::Core::FileDoorPaths {

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

std::string absolute(const std::string& path)
{
    if (!path.empty() && path.front() == '/')
        return path;
    std::vector<char> buffer(PATH_MAX);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return path;
        buffer.resize(buffer.size() * 2);
    }
    std::string folder(buffer.data());
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + path;
}

} // namespace Ptv::Core::FileDoorPaths
