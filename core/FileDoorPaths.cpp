#include "core/FileDoorPaths.h"

#include <cerrno>
#include <climits>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Ptv::Core::FileDoorPaths {

std::string quoted(const std::string& path)
{
    // A name's control characters (a line break above all, which would
    // make a log line of its own) are shown escaped.
    static const char digits[] = "0123456789abcdef";
    std::string shown = "'";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n')
            shown += "\\n";
        else if (byte == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7f)
            shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 0xf];
        else
            shown += c;
    }
    return shown + "'";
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

bool mayWrite(const std::string& path, unsigned mode)
{
    if (::geteuid() == 0)
        return (mode & 0222) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno != EACCES;
}

} // namespace Ptv::Core::FileDoorPaths
