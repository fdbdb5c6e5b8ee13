// Every provider on a small package file with its fault, read with
// validation running: the message, its type and the object it hangs on; the
// same package mended carries no message of that provider. Reading and
// validating leaves the package and its file as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/Msg.h"
#include "data/BaseObject.h"
#include "image/font/FontDatabase.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"

#include "ErrorsFixture.h"
#include "../graph/GraphServicesFixture.h"
#include "support/TestSupport.h"

using ErrorsFixture::dependencyElement;
using ErrorsFixture::functionWith;
using ErrorsFixture::fxMapNode;
using ErrorsFixture::getNode;
using ErrorsFixture::graphWith;
using ErrorsFixture::outputRoot;
using ErrorsFixture::packageFile;

namespace {

// Loads small packages built from XML fragments and looks up the messages stored under one
// provider key. The rows of providerCases() feed both parameterised tests. In the first,
// validate() puts the temporary folder into the text, loads it and walks the whole object tree for
// reports, once for the faulty text and once, with fresh services, for the mended one. The second
// reads a single file twice, without and with validation, and compares the serialised package, the
// commands run and the folder. A check that runs on a timer has to be waited for before the
// services settle, so its rows are flagged.
struct ProviderCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold
    // letters, digits or underscores alone, as gtest demands.
    const char* name;
    // Looked up on each object of the tree; SetUp also compares it to decide whether the row needs
    // a font.
    std::string key;
    // This text and the three after it may hold %DIR%, which stands for the test's temporary
    // folder until withFolder() replaces it.
    QByteArray dependencies;
    QByteArray content;
    QByteArray mendedDependencies;
    // When the fault lies in the dependencies, both mended texts stay empty: the mended package is
    // then one without dependencies.
    QByteArray mendedContent;
    /// Element name of the object that carries the message.
    QString target;
    // Compared as a whole list, so number and order of the texts count; %DIR% is replaced here
    // too.
    QStringList texts;
    int type = 3;
    /// The check runs on its own timer.
    bool timed = false;
};

// The font goes into the attribute unescaped, so it must already be valid XML. An empty font still
// writes the fontdata parameter, with an empty value, which is not the same as leaving the
// parameter out.
QByteArray textNode(const QByteArray& font)
{
    return "<compNode><uid v=\"20\"/><compOutputs><compOutput><uid v=\"21\"/></compOutput></compOutputs>"
           "<compImplementation><compFilter><filter v=\"text\"/><parameters><parameter><name v=\"fontdata\"/>"
           "<paramValue><constantValueString v=\"" +
           font + "\"/></paramValue></parameter></parameters></compFilter></compImplementation></compNode>";
}

// The path may start with %DIR%; it is replaced later, when validate() or the second test builds
// the package text.
QByteArray resourceAt(const QByteArray& path)
{
    return "<resource><identifier v=\"r\"/><uid v=\"50\"/><type v=\"bitmap\"/><format v=\"png\"/><filepath v=\"" +
           path + "\"/></resource>";
}

// gtest finds this by argument-dependent lookup and prints the row's name in failures instead of
// the raw bytes of the struct.
void PrintTo(const ProviderCase& row, std::ostream* out)
{
    *out << row.name;
}

// Rows are filled by position, so a field added in the middle of ProviderCase shifts all of them.
// A row that sets the timed flag must also spell out the type before it.
std::vector<ProviderCase> providerCases()
{
    std::vector<ProviderCase> cases;
    // Two bad dependencies give one message on the package, with a text for each and one hint. The
    // hint names only mvx, the scheme of the first path; the second path has no scheme, and the
    // next row shows that alone it brings no hint.
    cases.push_back({"PackageDependencies", "PackageErrorProvider",
                     dependencyElement("mvx://lib/a.mvx", 77) + dependencyElement("/pkgs/b.mvx", 78), {}, {}, {},
                     "package",
                     {"Invalid dependent package: mvx://lib/a.mvx", "Invalid dependent package: /pkgs/b.mvx",
                      "Check the Aliases are defined in your project: mvx"}});
    cases.push_back({"PlainPathDependency", "PackageErrorProvider", dependencyElement("/pkgs/b.mvx", 0), {}, {}, {},
                     "package", {"Invalid dependent package: /pkgs/b.mvx"}});
    cases.push_back({"GraphRootWithoutOutput", "GraphRootErrorProvider", {}, graphWith({}, "<root/>"), {},
                     graphWith({}, outputRoot), "root", {"No output node defined"}});
    // The get node is the same in both texts; only the first argument goes from 0 to 31, which
    // pins the message to the root node reference and not to the node.
    cases.push_back({"FunctionWithoutOutputNode", "FuncGraphErrorProviderCheckOutput", {},
                     functionWith("0", getNode("<funcData><name v=\"get_float1\"/><constantValue>"
                                               "<constantValueString v=\"x\"/></constantValue></funcData>")),
                     {},
                     functionWith("31", getNode("<funcData><name v=\"get_float1\"/><constantValue>"
                                                "<constantValueString v=\"x\"/></constantValue></funcData>")),
                     "rootnode", {"No output node defined"}});
    cases.push_back({"FxMapWithoutRootNode", "FxMapGraphErrorProviderCheckOutput", {},
                     graphWith(fxMapNode("0"), outputRoot), {}, graphWith(fxMapNode("43"), outputRoot), "rootnode",
                     {"No output node defined"}});
    // Here the root node reference stays at 31 in both texts and the node's funcData is what is
    // missing, so the message hangs on the node itself.
    cases.push_back({"GetNodeWithoutVariableName", "FuncNodeErrorProvider", {}, functionWith("31", getNode({})), {},
                     functionWith("31", getNode("<funcData><name v=\"get_float1\"/><constantValue>"
                                                "<constantValueString v=\"x\"/></constantValue></funcData>")),
                     "paramNode", {"Some <b>Get</b> nodes don't have a variable name"}});
    cases.push_back({"TextNodeWithoutFont", "CompNodeErrorProviderCheckFont", {}, graphWith(textNode(""), outputRoot),
                     {}, graphWith(textNode("DejaVu Test|Book"), outputRoot), "parameters",
                     {"Text node uses no font"}});
    // Only the part before the bar reaches the message: "NoSuchFamily|Bold" is reported as
    // NoSuchFamily.
    cases.push_back({"TextNodeWithMissingFont", "CompNodeErrorProviderCheckFont", {},
                     graphWith(textNode("NoSuchFamily|Bold"), outputRoot), {},
                     graphWith(textNode("DejaVu Test|Book"), outputRoot), "parameters",
                     {"Text node uses invalid font: '<b>NoSuchFamily</b>' (It might be missing on your system)"}});
    // Nothing stands before the bar, so the message shows a placeholder for the name. The mended
    // text has a family and no bar, which shows that a style is not required.
    cases.push_back({"TextNodeWithStyleOnly", "CompNodeErrorProviderCheckFont", {},
                     graphWith(textNode("|Bold"), outputRoot), {}, graphWith(textNode("DejaVu Test"), outputRoot),
                     "parameters", {"Text node uses invalid font: '<b><No font name specified></b>'"}});
    cases.push_back({"LinkedFileMissing", "ResourceErrorProviderCheckLinkedFile", {}, resourceAt("%DIR%/missing.png"), {},
                     resourceAt("%DIR%/present.png"), "filepath", {"Linked file not found: %DIR%/missing.png"}, 3,
                     true});
    cases.push_back({"LinkedFileBehindAlias", "ResourceErrorProviderCheckLinkedFile", {},
                     resourceAt("lib://textures/a.png"), {}, resourceAt("%DIR%/present.png"), "filepath",
                     {"Linked file not found: lib://textures/a.png", "Check the Aliases are defined in your project: lib"},
                     3, true});
    // The mended pattern is matched by tile.1001.png, which validate() writes; no file begins with
    // "none.", so the faulty one matches nothing.
    cases.push_back({"UdimTilesMissing", "ResourceErrorProviderCheckLinkedFile", {},
                     resourceAt("%DIR%/none.$(udim).png"), {}, resourceAt("%DIR%/tile.$(udim).png"), "filepath",
                     {"No file that match this resource can be found: %DIR%/none.$(udim).png"}, 3, true});
    return cases;
}

/// Every object of the tree whose listener holds a message of the key.
void collectReports(Ptv::Data::BaseObject* object, const std::string& key,
                    std::vector<std::pair<Ptv::Data::BaseObject*, QSharedPointer<Ptv::Core::Msg>>>& found)
{
    // The object is looked at before its children, so a report on a parent comes before those
    // below it.
    if (QSharedPointer<Ptv::Core::Msg> message = ErrorsFixture::providerMessage(object, key))
        found.emplace_back(object, message);
    // Returning false lets the walk go on to the next sibling; true would end it and leave reports
    // uncounted.
    object->forEachChild([&](Ptv::Data::BaseObject* child) {
        collectReports(child, key, found);
        return false;
    });
}

// An unreadable font gives an empty array, which SetUp turns into a skipped test instead of a
// failure.
QByteArray dejaVuSans()
{
    QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    return font.open(QIODevice::ReadOnly) ? font.readAll() : QByteArray();
}

class ProviderTableTest : public testing::TestWithParam<ProviderCase>
{
protected:
    void SetUp() override
    {
        if (GetParam().key == "CompNodeErrorProviderCheckFont") {
            const QByteArray bytes = dejaVuSans();
            if (bytes.isEmpty()) {
                GTEST_SKIP() << "fonts-dejavu-core is not installed";
            }
            fonts = fontRegistration.add(new Ptv::Font::FontDatabase());
            // Registered under a family name of the test's own, the one the mended rows ask for,
            // so they do not hang on how the system names its fonts.
            ASSERT_NE(fonts->addFontFromData(QStringLiteral("DejaVu Test"), bytes), nullptr);
        }
    }

    // Works on a copy because replace() changes the array in place, and the rows are shared by
    // both tests.
    static QByteArray withFolder(const QByteArray& text, const QString& folder)
    {
        QByteArray result = text;
        return result.replace("%DIR%", folder.toUtf8());
    }

    /// Reads the package and validates it; the reports of the key.
    std::vector<std::pair<Ptv::Data::BaseObject*, QSharedPointer<Ptv::Core::Msg>>>
    validate(ErrorsFixture::Services& services, const QByteArray& dependencies, const QByteArray& content)
    {
        const QString folder = services.base.folder.path();
        // Both files must exist before the package is loaded, since the mended rows point at them.
        TestSupport::writeFile(folder + QStringLiteral("/present.png"), "png");
        TestSupport::writeFile(folder + QStringLiteral("/tile.1001.png"), "png");
        const QByteArray text = packageFile(withFolder(dependencies, folder), withFolder(content, folder));
        Ptv::MVXData::Content::Package* package = services.load(QStringLiteral("case.mvx"), text, 5);
        // An ASSERT would not compile in a function that returns a value, hence the expectation
        // followed by an early return.
        EXPECT_NE(package, nullptr);
        if (!package)
            return {};
        if (GetParam().timed) {
            // The linked-file check runs about 500 ms after the resource came.
            GraphServicesFixture::settle(900);
        }
        // Comes after the timed wait, so that what the late check reported is settled as well.
        services.settle();
        // Holds plain pointers to objects of the loaded package, so the caller must keep the
        // services alive while it reads the result.
        std::vector<std::pair<Ptv::Data::BaseObject*, QSharedPointer<Ptv::Core::Msg>>> found;
        collectReports(package, GetParam().key, found);
        return found;
    }

    IoTest::Registration fontRegistration;
    QSharedPointer<Ptv::Font::FontDatabase> fonts;
};

} // namespace

TEST_P(ProviderTableTest, FaultIsReportedAndMendedPackageIsNot)
{
    const ProviderCase& row = GetParam();
    {
        ErrorsFixture::Services services;
        const auto found = validate(services, row.dependencies, row.content);
        // Must stop the test on failure, because found[0] is read right after.
        ASSERT_EQ(found.size(), 1u) << "one object carries the message";
        EXPECT_EQ(found[0].first->xmlName().name, row.target);
        QStringList expected = row.texts;
        expected.replaceInStrings(QStringLiteral("%DIR%"), services.base.folder.path());
        EXPECT_EQ(ErrorsFixture::textsOf(found[0].second), expected);
        EXPECT_EQ(found[0].second->getMaxMsgType(), row.type);
        // Every warning stored is logged on one line, after the object's URL.
        const QStringList logged = services.errorLog(1);
        ASSERT_FALSE(logged.isEmpty());
        for (const QString& line : logged)
            EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
        const QString joined = expected.join(QStringLiteral(" | "));
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const QString& line) {
            return line.endsWith(QStringLiteral(": ") + joined) && line.startsWith(QStringLiteral("pkg://"));
        })) << logged.join(QLatin1Char('\n')).toStdString();
    }
    {
        // New services, so that no message of the faulty package can linger in the second search.
        ErrorsFixture::Services services;
        const auto found = validate(services, row.mendedDependencies, row.mendedContent);
        EXPECT_TRUE(found.empty()) << ErrorsFixture::textsOf(found.empty() ? nullptr : found[0].second)
                                          .join(QLatin1Char('|'))
                                          .toStdString();
    }
}

TEST_P(ProviderTableTest, ValidationChangesNothingAndWritesNothing)
{
    const ProviderCase& row = GetParam();
    // A folder apart from those of the services, so that both reads below open the very same file.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TestSupport::writeFile(folder.filePath(QStringLiteral("present.png")), "png");
    const QString file = folder.filePath(QStringLiteral("case.mvx"));
    ASSERT_TRUE(TestSupport::writeFile(file, packageFile(withFolder(row.dependencies, folder.path()),
                                                         withFolder(row.content, folder.path()))));
    // Taken before the first read, so the comparisons at the end cover the read without validation
    // too.
    const QByteArray bytesBefore = TestSupport::readFile(file);
    const QDateTime modifiedBefore = QFileInfo(file).lastModified();
    // Hidden entries are listed as well, to notice a temporary or backup file left behind.
    const QStringList entriesBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden);

    // The package read without validation, as written back, and the
    // commands its loading ran.
    QByteArray reference;
    QStringList referenceCommands;
    {
        ErrorsFixture::Services plain(false);
        Ptv::MVXData::Content::Package* package = plain.loadFile(file, 5);
        ASSERT_NE(package, nullptr);
        reference = IoTest::serialise(*package);
        for (const auto& command : plain.base.executed)
            referenceCommands.append(command->name());
    }

    ErrorsFixture::Services validated;
    Ptv::MVXData::Content::Package* checked = validated.loadFile(file, 5);
    ASSERT_NE(checked, nullptr);
    if (row.timed)
        GraphServicesFixture::settle(900);
    validated.settle();
    // Proves that validation did run; without it the comparisons below would also pass if nothing
    // had been checked.
    EXPECT_FALSE(ErrorsFixture::textsOf(ErrorsFixture::errorState(validated.base.packages->getRoot().get())).isEmpty())
        << "the fault shows on the packages list";

    // The validated package is the one read without validation, byte for
    // byte once written; no other command ran; the files are untouched.
    EXPECT_EQ(IoTest::serialise(*checked), reference);
    QStringList commands;
    for (const auto& command : validated.base.executed)
        commands.append(command->name());
    // Names are compared in order, so an extra, absent or reordered command fails the test.
    EXPECT_EQ(commands, referenceCommands);
    EXPECT_EQ(TestSupport::readFile(file), bytesBefore);
    EXPECT_EQ(QFileInfo(file).lastModified(), modifiedBefore);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden), entriesBefore);
}

// The lambda ends each test's name with the row's, as in
// Providers/ProviderTableTest.ValidationChangesNothingAndWritesNothing/UdimTilesMissing.
INSTANTIATE_TEST_SUITE_P(Providers, ProviderTableTest, testing::ValuesIn(providerCases()),
                         [](const testing::TestParamInfo<ProviderCase>& info) { return std::string(info.param.name); });
