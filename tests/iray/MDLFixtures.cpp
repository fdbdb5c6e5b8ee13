/*
 * Puts module sources on disk and has a started renderer import them. The set-up registers the
 * temporary folder as a search path, so a test hands over just a relative path and the text.
 */
#include "MDLFixtures.h"

#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace RendererTest {

const char* const AnnotationsModuleSource = R"(mdl 1.7;
import ::tex::*;
export annotation gamma_type(::tex::gamma_mode type);
export annotation sampler_usage(string usage, string sampler);
export annotation visible_by_default(bool visible);
)";

MDLSearchFolder::MDLSearchFolder() : m_path(m_directory.path().toStdString())
{
}

void MDLSearchFolder::write(const std::string& relativePath, const std::string& text) const
{
    // A fatal assertion returns from this function alone, so the caller runs on after a failed
    // write.
    ASSERT_TRUE(TestSupport::writeFile(QDir(m_directory.path()).filePath(QString::fromStdString(relativePath)),
                                       QByteArray::fromStdString(text)));
}

void MDLFixture::SetUp()
{
    RendererFixture::SetUp();
    ASSERT_TRUE(modules());
    ASSERT_TRUE(modules()->addSearchPath(m_folder.path()));
}

std::shared_ptr<Ptv::IRay::MDLModuleMgr> MDLFixture::modules() const
{
    // The lock gives null once the manager is gone, which SetUp checks before a test body runs.
    return context().getMDLModuleMgr().lock();
}

Ptv::IRay::MDLModule::SPtr MDLFixture::importModule(const std::string& relativePath, const std::string& text) const
{
    m_folder.write(relativePath, text);
    return modules()->importModule(m_folder.filePath(relativePath));
}

} // namespace RendererTest
