/*
 * Tests a Scene from two sides: what its getters answer, and what the database elements behind it
 * hold when read directly through the SDK. Instances are attached to a scene, and the group's
 * member names are compared with the scene's own list. Failures are provoked by removing an
 * element while its wrapper lives on. The file tests export a scene, let it go out of scope so
 * that its elements leave the database, and import it again, so the import has to rebuild it from
 * the file.
 */
#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/Camera.h"
#include "iray/scene/Instance.h"
#include "iray/scene/Scene.h"
#include "iray/scene/SceneElement.h"
#include "iray/scene/SceneOptions.h"
#include "platform/rsdk/SceneElements.h"
#include "tests/module/NumericLocale.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Ptv::IRay;

namespace {

class SceneTest : public RendererTest::RendererFixture
{
protected:
    // The guard is passed to the constructor and closes once the returned pointer is built. The
    // wrapper outlives that transaction, so a test can later remove the element and keep the
    // wrapper.
    Instance::SPtr newInstance(const std::string& name)
    {
        TransactionGuard guard(context());
        return std::make_shared<Instance>(guard, &context(), name, "", nullptr);
    }
    // Reads the names from the root group element, not from the scene's list, so a test notices
    // when the two drift apart. Order and duplicates are kept.
    std::vector<std::string> members(const Scene& scene)
    {
        std::vector<std::string> names;
        SceneElement<rsdk::IGroup> group(&context(), scene.getRootGroupName(), "Group");
        group.readElement([&](const rsdk::IGroup* g) {
            for (std::size_t i = 0; i < g->get_length(); ++i)
                names.emplace_back(g->get_element(i));
            return true;
        });
        return names;
    }
    // Tells whether a new plain transaction finds the name. The temporary handle is released at
    // the end of the return statement, before the guard is destroyed.
    bool visible(const std::string& name)
    {
        TransactionGuard reading = TransactionGuard::plain(context());
        return rsdk::Handle<const rsdk::IInterface>(reading->access(name.c_str())).isValid();
    }
};

TEST_F(SceneTest, ElementsAndRootGroup)
{
    // The empty last argument makes the scene generate its root group's name, such as
    // preview_rootgroup_1_2. The unique_ptr lets the test destroy the scene midway and look at the
    // database afterwards.
    auto scene = std::make_unique<Scene>(&context(), "preview", nullptr, "");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^preview_rootgroup_\\d+_\\d+$"))
                    .match(QString::fromStdString(scene->getRootGroupName()))
                    .hasMatch())
        << scene->getRootGroupName();
    EXPECT_EQ(scene->getOptions(), context().getSceneOptions().lock());
    SceneElement<rsdk::IScene> element(&context(), "preview", "Scene");
    std::string root, options;
    ASSERT_TRUE(element.readElement([&](const rsdk::IScene* s) {
        root = s->get_rootgroup();
        options = s->get_options();
        return true;
    }));
    EXPECT_EQ(root, scene->getRootGroupName());
    EXPECT_EQ(options, scene->getOptions()->getName());

    // A second scene over the same names creates nothing and removes nothing.
    const std::string rootName = scene->getRootGroupName();
    { Scene second(&context(), "preview", nullptr, rootName); }
    // The second scene is gone by now, yet both elements remain: they leave with the scene that
    // created them, as the reset below shows.
    EXPECT_TRUE(visible("preview"));
    EXPECT_TRUE(visible(rootName));
    scene.reset();
    EXPECT_FALSE(visible("preview"));
    EXPECT_FALSE(visible(rootName));
}

TEST_F(SceneTest, AttachingAndDetaching)
{
    Scene scene(&context(), "s1", nullptr, "s1_root");
    const auto a = newInstance("a");
    const auto b = newInstance("b");
    EXPECT_TRUE(scene.attachInstance(a));
    // Attaching the same instance again adds a second entry, and one detach takes one entry away:
    // the size is 2, then 1.
    EXPECT_TRUE(scene.attachInstance(a));
    EXPECT_EQ(scene.getInstances().size(), 2u);
    EXPECT_TRUE(scene.detachInstance(a));
    EXPECT_EQ(scene.getInstances().size(), 1u);

    // A failing third attach attaches none.
    m_sink->clear();
    TransactionGuard(context())->remove("b");
    const auto c = newInstance("c");
    // The wrapper is made first and its element removed afterwards, so attaching it must fail. It
    // stands last in the list, which shows that the entries attached before it are taken out
    // again.
    const auto ghost = std::make_shared<Instance>(&context(), "ghost");
    TransactionGuard(context())->remove("ghost");
    EXPECT_FALSE(scene.attachInstances({c, a, ghost}));
    EXPECT_TRUE(m_sink->contains("There is no element with that name", 1));
    EXPECT_EQ(scene.getInstances().size(), 1u);
    EXPECT_EQ(members(scene), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(scene.attachInstances({c, a}));
    EXPECT_EQ(members(scene), (std::vector<std::string>{"a", "c", "a"}));
    EXPECT_TRUE(scene.attachInstances({}));

    // Detached by the SDK but not listed: false.
    const auto d = newInstance("d");
    // Puts d into the group without the scene's knowledge: the group holds a, c, a, d while the
    // scene lists three entries. The detach below still takes d out of the group, so its false
    // does not mean that nothing changed.
    ASSERT_TRUE(SceneElement<rsdk::IGroup>(&context(), "s1_root", "Group").writeElement([](rsdk::IGroup* g) {
        return g->attach("d") == 0;
    }));
    EXPECT_FALSE(scene.detachInstance(d));
    EXPECT_EQ(members(scene), (std::vector<std::string>{"a", "c", "a"}));
    (void)b;
}

TEST_F(SceneTest, RepeatedAttachesAndDetachesMatchAPlainList)
{
    // Twelve instances, each attached up to four times, detached in a
    // mixed order over enough entries that the emptied ones are closed up
    // again and again: the scene's list and the group's members stay those
    // of a plain list from which a detach takes the earliest entry.
    Scene scene(&context(), "s1", nullptr, "s1_root");
    std::vector<Instance::SPtr> pool;
    for (int i = 0; i < 12; ++i)
        pool.push_back(newInstance("i" + std::to_string(i)));
    std::vector<Instance::SPtr> expected;
    std::uint32_t seed = 77;
    // The fixed seed repeats the same steps in each run, so a reported step can be reproduced. The
    // product wraps modulo 2^32, and the upper 16 bits are used because the low bits of such a
    // generator repeat in short cycles. The first call turns 77 into 3366307586, whose upper half
    // is 51365; modulo 12 that picks pool[5].
    const auto next = [&seed](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    const auto namesOf = [](const std::vector<Instance::SPtr>& instances) {
        std::vector<std::string> names;
        for (const Instance::SPtr& instance : instances)
            names.push_back(instance->getName());
        return names;
    };
    for (int step = 0; step < 600; ++step) {
        const Instance::SPtr& instance = pool[next(std::uint32_t(pool.size()))];
        const auto listed = std::count(expected.begin(), expected.end(), instance);
        // Draws 0 to 2 ask for an attach, but with four entries already listed they fall through
        // to a detach. next(5) stands before the && so that a step uses two numbers whatever the
        // list holds. Draws 3 and 4 for an unlisted instance reach the refused detach.
        if (next(5) < 3 && listed < 4) {
            ASSERT_TRUE(scene.attachInstance(instance)) << "step " << step;
            expected.push_back(instance);
        } else if (listed > 0) {
            ASSERT_TRUE(scene.detachInstance(instance)) << "step " << step;
            expected.erase(std::find(expected.begin(), expected.end(), instance));
        } else {
            EXPECT_FALSE(scene.detachInstance(instance)) << "step " << step;
        }
        // Compares at steps 0, 37, 74 and so on up to 592, 17 times: first the instance pointers,
        // then the names in the database, order included.
        if (step % 37 == 0) {
            ASSERT_EQ(scene.getInstances(), expected) << "step " << step;
            ASSERT_EQ(members(scene), namesOf(expected)) << "step " << step;
        }
    }
    // Emptied from the front, which closes the list up more than once.
    while (!expected.empty()) {
        // The detach comes before the erase because it is passed a reference to the vector's first
        // entry, which the erase would overwrite or destroy.
        ASSERT_TRUE(scene.detachInstance(expected.front()));
        expected.erase(expected.begin());
    }
    EXPECT_TRUE(scene.getInstances().empty());
    EXPECT_TRUE(members(scene).empty());
}

TEST_F(SceneTest, CameraInstance)
{
    Scene scene(&context(), "s2", nullptr, "s2_root");
    int changes = 0;
    QObject::connect(&scene, &Scene::signalCurrentCameraChanged, [&] { ++changes; });
    const auto cameraInstance = newInstance("cam_inst");
    // With its camera set, this instance appears among the camera instances; the one named plain
    // has none and is left out.
    ASSERT_TRUE(cameraInstance->setCamera(std::make_shared<Camera>(&context(), "cam")));
    ASSERT_TRUE(scene.attachInstance(cameraInstance));
    ASSERT_TRUE(scene.attachInstance(newInstance("plain")));
    EXPECT_EQ(scene.getCameraInstances(), (Scene::InstanceList{cameraInstance}));
    EXPECT_TRUE(scene.setCameraInstance(cameraInstance));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(scene.getCameraInstance(), cameraInstance);

    m_sink->clear();
    const auto gone = newInstance("gone");
    TransactionGuard(context())->remove("gone");
    // A refused selection must leave both the current camera and the signal count as they were.
    EXPECT_FALSE(scene.setCameraInstance(gone));
    EXPECT_TRUE(m_sink->contains("There is no element with that name", 1));
    EXPECT_EQ(scene.getCameraInstance(), cameraInstance);
    EXPECT_EQ(changes, 1);
}

TEST_F(SceneTest, ExportAndImport)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The name holds a space and a #, which a URI path cannot carry unescaped: the # would start
    // the fragment.
    const std::string base = folder.filePath(QStringLiteral("scene #1")).toStdString();
    // The percent sign is escaped too; otherwise a file name containing %23 would be read back as
    // #.
    EXPECT_EQ(Scene::fileUri("/a/b%#?.mi"), "file:/a/b%25%23%3F.mi");
    {
        Scene scene(&context(), "s3", nullptr, "s3_root");
        const auto cameraInstance = newInstance("s3_cam");
        ASSERT_TRUE(cameraInstance->setCamera(std::make_shared<Camera>(&context(), "s3_camera")));
        ASSERT_TRUE(scene.attachInstance(cameraInstance));
        ASSERT_TRUE(scene.setCameraInstance(cameraInstance));
        ASSERT_TRUE(scene.exportScene(base));
        EXPECT_TRUE(QFile::exists(QString::fromStdString(base + ".mi")));
        // The suffix is added only where it is missing, so this call writes the same file as the
        // one before.
        ASSERT_TRUE(scene.exportScene(base + ".mi"));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(base + ".mi.mi")));
        EXPECT_FALSE(scene.exportScene(folder.filePath(QStringLiteral("missing/dir/x")).toStdString()));
    }
    // If the old root group were still there, the import below could pass by finding it instead of
    // reading the file.
    EXPECT_FALSE(visible("s3_root"));

    const auto imported = Scene::importScene(&context(), "s4", base + ".mi");
    ASSERT_TRUE(imported);
    // The new scene is called s4, but the group, the instance and the choice of current camera
    // keep what the file says.
    EXPECT_EQ(imported->getRootGroupName(), "s3_root");
    ASSERT_EQ(imported->getInstances().size(), 1u);
    ASSERT_TRUE(imported->getCameraInstance());
    EXPECT_EQ(imported->getCameraInstance()->getName(), "s3_cam");

    m_sink->clear();
    EXPECT_FALSE(Scene::importScene(&context(), "s5", folder.filePath(QStringLiteral("nothing.mi")).toStdString()));
    EXPECT_TRUE(m_sink->containsPrefix("Fail to import MDL Module '"));
}

// A scene file holds its numbers in the classic conventions whatever the
// process locale: the same bytes are written under a locale whose decimal
// point is a comma (and whose digit groups are marked by a point), and a file
// written under one locale is read back under the other.
TEST_F(SceneTest, SceneFilesKeepTheirNumbersAcrossLocales)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<std::string> files;
    // The lines of each file but the one naming the environment function
    // call, which every new scene makes anew.
    std::vector<QList<QByteArray>> texts;
    for (const char* locale : numericLocales) {
        NumericLocale scope(locale);
        // Without this check a missing locale would leave the number format unchanged, and the
        // test would pass without testing anything.
        ASSERT_TRUE(scope.isActive()) << locale << " (scripts/install-deps.sh makes it)";
        Scene scene(&context(), "locale_scene", nullptr, "locale_root");
        const auto cameraInstance = newInstance("locale_cam");
        const auto camera = std::make_shared<Camera>(&context(), "locale_camera");
        ASSERT_TRUE(camera->setResolution(1920, 1080));
        // 0.0625 is 1/16 and exact in binary, so the float can be compared for equality after the
        // round trip. Written by the comma locale's rules it would become 0,0625, and a grouped
        // width 1.920.
        ASSERT_TRUE(camera->setFocalLength(0.0625f));
        ASSERT_TRUE(cameraInstance->setCamera(camera));
        ASSERT_TRUE(scene.attachInstance(cameraInstance));
        ASSERT_TRUE(scene.setCameraInstance(cameraInstance));
        files.push_back(folder.filePath(QString::fromLatin1(locale)).toStdString() + ".mi");
        ASSERT_TRUE(scene.exportScene(files.back())) << locale;
        QFile file(QString::fromStdString(files.back()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << locale;
        texts.push_back(file.readAll().split('\n'));
        texts.back().removeIf([](const QByteArray& line) { return line.startsWith("attr \"environment_function\" "); });
    }
    ASSERT_FALSE(visible("locale_camera"));
    EXPECT_EQ(texts.front(), texts.back());

    // Each file is read under the other locale.
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Counts from the other end: with two files, file 0 is read under locale 1 and file 1
        // under locale 0.
        const char* locale = numericLocales[files.size() - 1 - i];
        NumericLocale scope(locale);
        const auto imported = Scene::importScene(&context(), "locale_imported", files[i]);
        ASSERT_TRUE(imported) << files[i] << " read under " << locale;
        ASSERT_TRUE(imported->getCameraInstance() && imported->getCameraInstance()->getCamera()) << locale;
        const auto camera = imported->getCameraInstance()->getCamera();
        std::uint64_t x = 0, y = 0;
        float focal = 0.0f;
        ASSERT_TRUE(camera->getResolution(x, y));
        ASSERT_TRUE(camera->getFocalLength(focal));
        EXPECT_EQ(x, 1920u) << files[i] << " read under " << locale;
        EXPECT_EQ(y, 1080u) << files[i] << " read under " << locale;
        EXPECT_EQ(focal, 0.0625f) << files[i] << " read under " << locale;
    }
}

TEST_F(SceneTest, ImportTakesRegularFilesOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string pipe = folder.filePath(QStringLiteral("pipe.mi")).toStdString();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading blocks while it has no writer, /dev/zero never ends, and the last
    // path is a directory. The refusal must therefore come from the file's type, before any
    // content is read.
    for (const std::string& file : {pipe, std::string("/dev/zero"), folder.path().toStdString()}) {
        m_sink->clear();
        const std::size_t transactions = control()->transactions_created();
        EXPECT_FALSE(Scene::importScene(&context(), "refused", file)) << file;
        // The whole log is compared, so the general failure comes first, the reason second, and
        // nothing else is logged.
        EXPECT_EQ(m_sink->texts(), (std::vector<std::string>{"Fail to import MDL Module '" + file + "'",
                                                             "The scene file '" + file + "' is not a regular file"}))
            << file;
        EXPECT_EQ(control()->transactions_created(), transactions) << "the SDK is not asked: " << file;
    }
}

TEST_F(SceneTest, ImportsShareTheCurrentScope)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Two scene files, each of a root group with one instance.
    for (const char* prefix : {"a", "b"}) {
        const std::string p = prefix;
        Scene scene(&context(), p + "_scene", nullptr, p + "_root");
        ASSERT_TRUE(scene.attachInstance(newInstance(p + "_inst")));
        // The export adds the .mi suffix, which is why the imports below ask for a.mi and b.mi.
        ASSERT_TRUE(scene.exportScene(folder.filePath(QString::fromStdString(p)).toStdString()));
    }
    // The exporting scene took its elements with it, so the a_root found further down comes from
    // the import.
    ASSERT_FALSE(visible("a_root"));

    const auto fileOf = [&](const char* name) { return folder.filePath(QString::fromLatin1(name)).toStdString(); };
    const auto first = Scene::importScene(&context(), "a_imported", fileOf("a.mi"));
    ASSERT_TRUE(first);
    const auto second = Scene::importScene(&context(), "b_imported", fileOf("b.mi"));
    ASSERT_TRUE(second);
    // The second import hides nothing of the first.
    EXPECT_TRUE(context().getScopes().empty());
    EXPECT_TRUE(visible("a_root"));
    EXPECT_TRUE(visible("b_root"));
    ASSERT_EQ(first->getInstances().size(), 1u);
    EXPECT_TRUE(first->getInstances()[0]->exists());
}

} // namespace
