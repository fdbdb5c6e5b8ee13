/*
 * Checks how light profiles and BSDF measurements are loaded from files and how the folders of
 * those files enter and leave the MDL search paths. Loading an absolute path hands the renderer
 * the bare file name and keeps the file's folder searched for as long as a resource needs it; a
 * relative path is passed on unchanged and resolved through the folders already searched. Both
 * resource types go through the same tests by way of a table of functions. Results are read from
 * the MDL configuration, the stored elements, the log sink and the fixture's counters.
 */
#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/BSDFMeasurement.h"
#include "iray/scene/BSDFMeasurementMgr.h"
#include "iray/scene/LightProfile.h"
#include "iray/scene/LightProfileMgr.h"
#include "iray/scene/ResourceMgr.h"
#include "platform/rsdk/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace Ptv::IRay;

namespace {

class ResourceFilesTest : public RendererTest::RendererFixture
{
protected:
    std::string folder(const QString& name)
    {
        // The folder has to exist before its path is taken, because canonicalPath returns an empty
        // string for a missing one. The canonical form matters since search paths are compared as
        // plain strings, and a temporary directory may lie behind a symbolic link.
        EXPECT_TRUE(QDir(m_dir.path()).mkpath(name));
        return QDir(m_dir.filePath(name)).canonicalPath().toStdString();
    }
    // The default content only has to be non-empty: an empty file is what the tests use to provoke
    // a format error. The absolute path is returned, ready to be loaded.
    std::string writeFile(const std::string& folder, const QString& name, const QByteArray& content = "data")
    {
        QFile file(QDir(QString::fromStdString(folder)).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(content), content.size());
        file.close();
        return QFileInfo(file).absoluteFilePath().toStdString();
    }
    std::vector<std::string> resourcePaths()
    {
        std::vector<std::string> paths;
        const rsdk::IMdl_configuration* configuration = context().getMdlConfiguration();
        // Without a configuration the loop does not run and the list is empty, so every folder
        // counts as not searched.
        for (std::size_t i = 0; configuration && i < configuration->get_resource_paths_length(); ++i)
            paths.push_back(configuration->get_resource_path(i));
        return paths;
    }
    bool searched(const std::string& path)
    {
        const auto paths = resourcePaths();
        return std::find(paths.begin(), paths.end(), path) != paths.end();
    }
    bool visible(const std::string& name)
    {
        TransactionGuard reading = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).isValid();
    }
    /// The path the element was given.
    std::string originalName(const std::string& name)
    {
        TransactionGuard reading = TransactionGuard::plain(context());
        const rsdk::Handle<const rsdk::IInterface> element(reading->access(name.c_str()));
        // The element is tried as each of the two types in turn. The marker strings keep an
        // element without a file name apart from a missing element, and neither can be mistaken
        // for a real name.
        if (const auto profile = element.as<const rsdk::ILightprofile>())
            return profile->get_original_filename() ? profile->get_original_filename() : "<none>";
        if (const auto measurement = element.as<const rsdk::IBsdf_measurement>())
            return measurement->get_original_filename() ? measurement->get_original_filename() : "<none>";
        return "<no element>";
    }

    // Deleted together with its files when the fixture goes; a fresh one for each test keeps
    // folder names from clashing.
    QTemporaryDir m_dir;
};

TEST_F(ResourceFilesTest, ResourcePathsGoThroughThePathManager)
{
    auto resources = context().getResourceMgr().lock();
    ASSERT_TRUE(resources);
    const std::string data = folder("data");
    EXPECT_TRUE(resources->addResourcePath(data));
    EXPECT_TRUE(searched(data));
    EXPECT_TRUE(resources->removeResourcePath(data));
    EXPECT_FALSE(searched(data));

    m_sink->clear();
    // This folder is never created, so the renderer refuses to add it; removing it must fail as
    // well, since it was not added.
    const std::string missing = m_dir.filePath("missing").toStdString();
    EXPECT_FALSE(resources->addResourcePath(missing)) << "the renderer's verdict";
    EXPECT_TRUE(m_sink->contains("MDL search dir path not found '" + missing + "'", 1));
    EXPECT_FALSE(resources->removeResourcePath(missing));
    EXPECT_TRUE(m_sink->contains("Fail to remove Resource Path: " + missing, 1));
}

TEST_F(ResourceFilesTest, HeldFoldersLeaveWithTheirLastHolder)
{
    auto resources = context().getResourceMgr().lock();
    const std::string held = folder("held");
    EXPECT_TRUE(resources->holdResourcePath(held));
    // Holds are counted for each folder, so two holds need two releases: the count goes from 2 to
    // 1 with the folder still searched, and only the next release removes it.
    EXPECT_TRUE(resources->holdResourcePath(held));
    EXPECT_EQ(resources->getResourcePathHolds(held), 2);
    resources->releaseResourcePath(held);
    EXPECT_TRUE(searched(held));
    resources->releaseResourcePath(held);
    EXPECT_FALSE(searched(held));
    resources->releaseResourcePath(held); // not held: nothing happens

    // A folder searched before any hold stays.
    const std::string user = folder("user");
    ASSERT_TRUE(resources->addResourcePath(user));
    EXPECT_TRUE(resources->holdResourcePath(user));
    // This hold did not add the folder, so releasing it must not take away the path that was added
    // explicitly.
    resources->releaseResourcePath(user);
    EXPECT_TRUE(searched(user));
}

/// What the tests ask of both kinds of file resource.
struct Kind
{
    const char* label;
    // Resources are passed as shared_ptr<void> so that one test body serves both types. The
    // pointer still destroys the real object when its last reference goes, but the functions below
    // cast it back unchecked: use a pointer only with the Kind whose get returned it.
    std::function<std::shared_ptr<void>(Context&, const std::string& path)> get;
    std::function<std::string(const std::shared_ptr<void>&)> name;
    std::function<bool(const std::shared_ptr<void>&, const std::string&)> resetFile;
    std::function<bool(const std::shared_ptr<void>&, std::string&)> filename;
};

// To bring another file resource under these tests, add an entry with its four functions; the
// loops below run over whatever is listed here.
std::vector<Kind> kinds()
{
    return {
        {"light profile",
         [](Context& c, const std::string& path) -> std::shared_ptr<void> {
             return c.getLightProfileMgr().lock()->getLightProfile(path);
         },
         [](const std::shared_ptr<void>& o) { return static_cast<LightProfile*>(o.get())->getName(); },
         [](const std::shared_ptr<void>& o, const std::string& p) {
             return static_cast<LightProfile*>(o.get())->resetFile(p);
         },
         [](const std::shared_ptr<void>& o, std::string& f) {
             return static_cast<LightProfile*>(o.get())->getFilename(f);
         }},
        {"BSDF measurement",
         [](Context& c, const std::string& path) -> std::shared_ptr<void> {
             return c.getBSDFMeasurementMgr().lock()->getBSDFMeasurement(path);
         },
         [](const std::shared_ptr<void>& o) { return static_cast<BSDFMeasurement*>(o.get())->getName(); },
         [](const std::shared_ptr<void>& o, const std::string& p) {
             return static_cast<BSDFMeasurement*>(o.get())->resetFile(p);
         },
         [](const std::shared_ptr<void>& o, std::string& f) {
             return static_cast<BSDFMeasurement*>(o.get())->getFilename(f);
         }},
    };
}

TEST_F(ResourceFilesTest, ManagersLoadEachPathOnce)
{
    const std::string data = folder("lamps");
    const std::string lamp = writeFile(data, "lamp.ies");
    // Both kinds load the same file in turn. Everything a round loads is released at its end, so
    // the next one starts without the folder in the search paths.
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.label);
        auto first = kind.get(context(), lamp);
        ASSERT_TRUE(first);
        const std::string name = kind.name(first);
        EXPECT_EQ(originalName(name), "lamp.ies") << "the file name is handed, its folder searched";
        EXPECT_TRUE(searched(data));
        std::string file;
        EXPECT_TRUE(kind.filename(first, file));
        EXPECT_EQ(file, lamp);

        const auto stored = control()->elements_stored();
        // The same object must come back, not an equal one, and the store counter must not move.
        EXPECT_EQ(kind.get(context(), lamp), first);
        EXPECT_EQ(control()->elements_stored(), stored) << "loaded once";

        // Drops the only reference the test holds. The element going with it shows that the
        // manager does not keep the resource alive by itself.
        first.reset();
        EXPECT_FALSE(visible(name));
        EXPECT_FALSE(searched(data)) << "the folder goes with the last resource that needed it";
        auto again = kind.get(context(), lamp);
        ASSERT_TRUE(again);
        // Loading the path again makes a new element under a new name; the name of the removed one
        // is not reused.
        EXPECT_NE(kind.name(again), name);
    }
}

TEST_F(ResourceFilesTest, FailedLoads)
{
    const std::string data = folder("broken");
    const std::string empty = writeFile(data, "empty.ies", "");
    for (const Kind& kind : kinds()) {
        SCOPED_TRACE(kind.label);
        // An empty file: a format error, logged; no element left behind.
        m_sink->clear();
        // Both counters are noted because a failed load may store an element and then take it
        // back. Only the differences have to match, for example one stored and one removed.
        const auto stored = control()->elements_stored();
        const auto removed = control()->elements_removed();
        EXPECT_FALSE(kind.get(context(), empty));
        EXPECT_TRUE(m_sink->contains("File format error.", 1));
        EXPECT_EQ(control()->elements_stored() - stored, control()->elements_removed() - removed);
        EXPECT_FALSE(searched(data));

        // A missing absolute file: false at once, silently.
        const auto made = kind.get(context(), writeFile(data, "other.ies"));
        ASSERT_TRUE(made);
        m_sink->clear();
        // The absolute path is found missing before the renderer is involved, which the unchanged
        // transaction count and the empty log confirm.
        const auto transactions = control()->transactions_created();
        EXPECT_FALSE(kind.resetFile(made, m_dir.filePath("missing.ies").toStdString()));
        EXPECT_EQ(control()->transactions_created(), transactions);
        EXPECT_TRUE(m_sink->lines().empty());

        // A relative path is handed as it is and adds no folder.
        EXPECT_FALSE(kind.resetFile(made, "nowhere.ies"));
        EXPECT_TRUE(m_sink->contains("Failure to resolve the given filename, e.g., the file does not exist.", 1));
        // Two failed resets later, the element still has the file it was loaded with.
        EXPECT_EQ(originalName(kind.name(made)), "other.ies");
    }
}

TEST_F(ResourceFilesTest, RelativeFilesResolveThroughTheSearchPaths)
{
    const std::string data = folder("search");
    writeFile(data, "relative.ies");
    ASSERT_TRUE(context().getResourceMgr().lock()->addResourcePath(data));
    // Built directly, without the manager: the element exists under the given name but has no file
    // until resetFile succeeds.
    LightProfile profile(&context(), "profile");
    std::string file;
    EXPECT_FALSE(profile.getFilename(file)) << "nothing loaded yet";
    ASSERT_TRUE(profile.resetFile("relative.ies"));
    EXPECT_EQ(originalName("profile"), "relative.ies");
    EXPECT_TRUE(profile.getFilename(file));
    // The reported path is made canonical before the comparison, because the folder on the other
    // side is canonical too.
    EXPECT_EQ(QFileInfo(QString::fromStdString(file)).canonicalFilePath().toStdString(), data + "/relative.ies");

    // Built under an existing name, an object attaches and leaves it.
    {
        BSDFMeasurement owner(&context(), "measured");
        {
            // Goes out of scope while the owner is alive, so the element must still be there
            // afterwards; it leaves with the owner at the end of the outer block.
            BSDFMeasurement attached(&context(), "measured");
        }
        EXPECT_TRUE(visible("measured"));
    }
    EXPECT_FALSE(visible("measured"));
}

} // namespace
