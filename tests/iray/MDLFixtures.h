// Module files of the MDL tests: a temporary folder that serves as an MDL
// search path, and a fixture with a started renderer that imports modules
// written into it.
#pragma once

#include "RendererTestSupport.h"

#include "iray/modules/MDLModuleMgr.h"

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
    std::string filePath(const std::string& relativePath) const { return m_path + "/" + relativePath; }
    const std::string& path() const { return m_path; }

private:
    QTemporaryDir m_directory;
    std::string m_path;
};

/// A started renderer whose module manager has the folder as its search
/// path.
class MDLFixture : public RendererFixture
{
protected:
    void SetUp() override;

    std::shared_ptr<Ptv::IRay::MDLModuleMgr> modules() const;
    /// Writes the module source and imports it.
    Ptv::IRay::MDLModule::SPtr importModule(const std::string& relativePath, const std::string& text) const;

    MDLSearchFolder m_folder;
};

/// The annotations module of the program's MDL graphs, with the
/// annotations the renderer code reads.
extern const char* const AnnotationsModuleSource;

} // namespace RendererTest
