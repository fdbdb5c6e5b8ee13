/*
 * Reads a text's lines on construction and lets the destructor write them back, unless write() was
 * called before.
 */
#include "iray/modules/saver/ModuleTextFile.h"

#include "iray/modules/MDLFiles.h"

namespace Ptv::IRay {

ModuleTextFile::ModuleTextFile(std::string filePath)
    : path(std::move(filePath))
{
    m_read = readLines(path, lines);
}

ModuleTextFile::~ModuleTextFile()
{
    if (!m_written)
        writeLines(path, lines);
}

bool ModuleTextFile::write()
{
    // Set before the result is known, so a failed write is not tried again.
    m_written = true;
    return writeLines(path, lines);
}

void ModuleTextFile::writeBackup(const std::string& suffix) const
{
    writeLines(suffix.empty() ? path : path + "." + suffix + ".bak", lines);
}

} // namespace Ptv::IRay
