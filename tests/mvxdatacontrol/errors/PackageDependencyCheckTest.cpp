// The dependency check as packages are loaded one after the other (a
// dependency loaded later resolves), unloaded, and named with markup.
#include <gtest/gtest.h>

#include "core/Msg.h"
#include "mvxdata/content/Package.h"

#include "ErrorsFixture.h"
#include "mvxdata/content/PackagesList.h"

using ErrorsFixture::dependencyElement;
using ErrorsFixture::packageFile;
using ErrorsFixture::textsOf;

namespace {

// Loads small package texts under chosen uids and reads the message stored under this key on the
// package that has the dependencies. Dependencies are matched to loaded packages by uid. After a
// load or an unload that should change another package's message, settle has to run the waiting
// checks before the message is read.
const std::string key = "PackageErrorProvider";

} // namespace

TEST(PackageDependencyCheckTest, DependencyLoadedLaterClearsItsMessage)
{
    ErrorsFixture::Services s;
    // Breadth first: the package comes before what it depends on.
    Ptv::MVXData::Content::Package* top = s.load(
        QStringLiteral("top.mvx"),
        packageFile(dependencyElement("/lib/a.mvx", 11) + dependencyElement("/lib/b.mvx", 12), {}), 10);
    ASSERT_NE(top, nullptr);
    s.settle();
    // One message per unresolved dependency, in the order the package lists them.
    EXPECT_EQ(textsOf(ErrorsFixture::providerMessage(top, key)),
              (QStringList{"Invalid dependent package: /lib/a.mvx", "Invalid dependent package: /lib/b.mvx"}));

    // The file lies in the test's folder and not at /lib/a.mvx. Its uid 11 is what matches the
    // dependency.
    ASSERT_NE(s.load(QStringLiteral("a.mvx"), packageFile({}, {}), 11), nullptr);
    s.settle();
    EXPECT_EQ(textsOf(ErrorsFixture::providerMessage(top, key)), QStringList{"Invalid dependent package: /lib/b.mvx"});
    ASSERT_NE(s.load(QStringLiteral("b.mvx"), packageFile({}, {}), 12), nullptr);
    s.settle();
    // With the last dependency resolved the message itself is gone, not just empty.
    EXPECT_FALSE(ErrorsFixture::providerMessage(top, key));
    EXPECT_TRUE(textsOf(ErrorsFixture::errorState(s.base.packages->getRoot().get())).isEmpty());

    // Unloading one brings its message back.
    s.base.packages->unregisterData({s.base.packages->findPackageByUid(11)});
    s.settle();
    // Only the dependency on uid 11 is reported again; uid 12 is still loaded.
    EXPECT_EQ(textsOf(ErrorsFixture::providerMessage(top, key)), QStringList{"Invalid dependent package: /lib/a.mvx"});
}

TEST(PackageDependencyCheckTest, RepeatedNamesAndAliases)
{
    ErrorsFixture::Services s;
    Ptv::MVXData::Content::Package* package =
        s.load(QStringLiteral("p.mvx"),
               packageFile(dependencyElement("mvx://x.mvx", 21) + dependencyElement("lib://y.mvx", 22) +
                               dependencyElement("mvx://x.mvx", 23) + dependencyElement("/z.mvx", 0),
                           {}),
               20);
    ASSERT_NE(package, nullptr);
    // The repeated path gives two messages, as its entries have the different uids 21 and 23. The
    // closing line names each alias once, in order of first use: "mvx" and "lib". The path /z.mvx
    // has no alias and adds none.
    EXPECT_EQ(textsOf(ErrorsFixture::providerMessage(package, key)),
              (QStringList{"Invalid dependent package: mvx://x.mvx", "Invalid dependent package: lib://y.mvx",
                           "Invalid dependent package: mvx://x.mvx", "Invalid dependent package: /z.mvx",
                           "Check the Aliases are defined in your project: mvx, lib"}));
    // A uid of 0 never resolves, whatever is loaded.
    ASSERT_NE(s.load(QStringLiteral("z.mvx"), packageFile({}, {}), 24), nullptr);
    EXPECT_TRUE(textsOf(ErrorsFixture::providerMessage(package, key)).contains("Invalid dependent package: /z.mvx"));
}

TEST(PackageDependencyCheckTest, PackageTextIsEscapedInMessagesAndLogLines)
{
    ErrorsFixture::Services s;
    Ptv::MVXData::Content::Package* package = s.load(
        QStringLiteral("p.mvx"), packageFile(dependencyElement("/a&lt;b&gt;&amp;&#10;second line.mvx", 31), {}), 30);
    ASSERT_NE(package, nullptr);
    // The entities in the file decode to /a<b>& and a line break. The message escapes the markup
    // characters again but keeps the line break as it is.
    EXPECT_EQ(textsOf(ErrorsFixture::providerMessage(package, key)),
              QStringList{"Invalid dependent package: /a&lt;b&gt;&amp;\nsecond line.mvx"});
    const QStringList lines = s.errorLog(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].contains(QLatin1Char('\n')));
    // In the log the line break becomes a backslash and the letter n, so one message stays one
    // line.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": Invalid dependent package: /a&lt;b&gt;&amp;\\nsecond line.mvx")))
        << lines[0].toStdString();
}
