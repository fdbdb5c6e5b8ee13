#pragma once

#include <string>
#include <vector>

namespace Ptv::IRay {

/// A working copy of a module's text: read from its path when made,
/// written back when it ends, so that the file holds the text of the last
/// completed step even when a pass throws.
class ModuleTextFile
{
public:
    explicit ModuleTextFile(std::string filePath);
    ModuleTextFile(const ModuleTextFile&) = delete;
    ModuleTextFile& operator=(const ModuleTextFile&) = delete;
    ~ModuleTextFile();

    /// Whether the file was read.
    bool isRead() const { return m_read; }
    /// Writes the lines now; false when not every byte reached the disk.
    /// The end then writes nothing more.
    bool write();
    /// Writes the lines to path + "." + suffix + ".bak" (the path itself
    /// for an empty suffix); the result is not reported.
    void writeBackup(const std::string& suffix) const;

    std::string path;
    std::vector<std::string> lines;

private:
    bool m_read = false;
    bool m_written = false;
};

} // namespace Ptv::IRay
