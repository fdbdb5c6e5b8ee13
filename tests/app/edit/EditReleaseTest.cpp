// In process: what an input of the edit family leaves on its package once
// it is saved. A run over many inputs holds one input's controllers at a
// time: each input's package must then be listened to exactly as a
// package that was only loaded (the same listeners, no entries of gone
// ones), whatever the edit built on it.
#include "EditTestSupport.h"

#include "app/PackageLoading.h"
#include "app/Services.h"
#include "app/edit/Editor_Impl.h"
#include "core/UrlAliases.h"
#include "data/BranchWalk.h"
#include "data/ListenerBase.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/package/PackageListener.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include <QDir>

#include <map>
#include <string>
#include <typeinfo>

using ProgramCommand::Editor_Impl;

namespace {

// The listener entries of every object of the package, by the class of
// their listener ("dead" for a listener that has gone). Two stay once a
// package was edited: the inputs list's accessor, a deaf entry through
// which the list's controller is found again, and the package's listener,
// which carries its active flag and shares its controller.
std::map<std::string, int> listenersOf(Ptv::MVXData::Content::Package* package)
{
    std::map<std::string, int> classes;
    Ptv::Data::BranchWalk::preOrder(package, [&classes](Ptv::Data::BaseObject* object) {
        for (std::size_t i = 0; i < object->listenerCount(); ++i) {
            const Ptv::Data::ListenerBase* listener = object->listenerAt(i);
            const std::string name = listener ? typeid(*listener).name() : "dead";
            if (name.find("InputsControllerAccessor") == std::string::npos
                && !dynamic_cast<const Ptv::MVXDataControl::PackageListener*>(listener))
                ++classes[name];
        }
        return true;
    });
    return classes;
}

// The listeners of each package of the list, in list order.
std::vector<std::map<std::string, int>> listenersOfPackages(Services& services)
{
    std::vector<std::map<std::string, int>> result;
    for (const auto& package : services.packagesList()->getPackages())
        result.push_back(listenersOf(package.get()));
    return result;
}

std::string describe(const std::vector<std::map<std::string, int>>& packages)
{
    std::string text;
    for (const auto& classes : packages) {
        text += "package:";
        for (const auto& [name, count] : classes)
            text += " " + name + " x" + std::to_string(count);
        text += "\n";
    }
    return text;
}

} // namespace

// Two inputs edited in one run, each with edits that build its graph's
// controllers (inputs, outputs, presets, parameters, the package's item
// index on the rename): once the run is done, both packages carry the
// listeners their loading gave them and nothing else.
TEST(EditRelease, AnInputsPackageKeepsOnlyWhatItsLoadingGaveItOnceItIsSaved)
{
    EditTest::EditFolder folder;
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path(QString())));
    ASSERT_TRUE(folder.write(QStringLiteral("noise.mvx"), EditTest::noisePackageXml()));
    EditTest::Graph other = EditTest::noiseGraph();
    other.identifier = QStringLiteral("other");
    ASSERT_TRUE(folder.write(QStringLiteral("other.mvx"),
                             EditTest::packageXml(QStringLiteral("other"), EditTest::graphXml(other))));
    const QStringList inputs{QStringLiteral("noise.mvx"), QStringLiteral("other.mvx")};

    std::vector<std::map<std::string, int>> loaded;
    {
        Services services;
        ASSERT_EQ(ProgramCommand::loadPackagesWithDependencies(*services.packagesList(), inputs,
                                                               Ptv::Core::UrlAliases(), true),
                  0);
        loaded = listenersOfPackages(services);
    }
    ASSERT_EQ(loaded.size(), 2u);

    Services services;
    Editor_Impl editor(&services);
    const QHash<QString, QVariant> options{
        {QStringLiteral("inputs"), inputs},
        {QStringLiteral("output-path"), folder.path(QStringLiteral("out"))},
        {QStringLiteral("output-name"), QStringLiteral("{inputName}")},
        {QStringLiteral("output-graph-name"), QStringLiteral("{inputGraph}_v2")},
        {QStringLiteral("remove-preset"), QStringList{QStringLiteral("Plain")}},
        {QStringLiteral("set-default-value"), QStringList{QStringLiteral("roughness@0.25")}},
        {QStringLiteral("remove-output"), QStringList{QStringLiteral("c")}},
    };
    const int exitCode = editor.run(options);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(folder.exists(QStringLiteral("out/noise.mvx")));
    EXPECT_TRUE(folder.exists(QStringLiteral("out/other.mvx")));
    const std::vector<std::map<std::string, int>> edited = listenersOfPackages(services);
    EXPECT_EQ(edited, loaded) << "after the edit:\n" << describe(edited) << "after the loading:\n" << describe(loaded);
    QDir::setCurrent(previous);
}
