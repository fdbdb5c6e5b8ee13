// Module files of the MDL tests: a temporary folder that serves as an MDL
// search path.
#pragma once

#include <QTemporaryDir>

#include <string>

namespace RendererTest {

/// A temporary folder, removed with the object, into which tests write
/// module sources.
class MDLSearchFolder
{
public:
    MDLSearchFolder();
    /// Writes the text to the path below the folder, creating folders.
    void write(const std::string& relativePath, const std::string& text) const;
    const std::string& path() const { return m_path; }

private:
    QTemporaryDir m_directory;
    std::string m_path;
};

} // namespace RendererTest
