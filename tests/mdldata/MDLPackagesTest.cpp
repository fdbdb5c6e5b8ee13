// Reads every MDL package file of packages/ with the MDL data factory and
// checks its outcome.
#include <functional>

#include <gtest/gtest.h>

#include <QDir>

#include "MDLTestTools.h"
#include "data/XmlDataReader.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLOperandStruct.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mvxdata/content/Package.h"
#include "support/TestSupport.h"

using namespace Zel::MDLData::Content;
using Ptv::MVXData::Content::Package;
using Reader = Ptv::Data::XmlDataReader;

namespace {

/// What writing the package back gives: not compared, the file itself, or
/// the file of the same name in written/ (defaults left out, members in the
/// writer's order).
enum class Rewrite { No, Identical, AsWritten };

// One row of the table. Rows that give only a file and a code use the defaults: the package is not
// written back and no check runs on its content.
struct PackageCase
{
    const char* file;
    int code;
    Rewrite rewrite = Rewrite::No;
    std::function<void(const Package&)> check = {};
};

// Prints the file name alone, which is enough to find the row; the check function has no readable
// form.
void PrintTo(const PackageCase& entry, std::ostream* out)
{
    *out << entry.file;
}

// Gives null when the item is of another kind than MDLGraph. The index is not tested here, so
// callers compare the size of the content first.
const MDLGraph* graphAt(const Package& package, std::size_t index)
{
    return dynamic_cast<const MDLGraph*>(package.content.itemAt(index));
}

// Follows the graph from the outside in. Sizes and pointers are checked with ASSERT before they
// are used, which leaves this function at once; gtest allows that only in functions returning
// void.
void checkShuffled(const Package& package)
{
    ASSERT_EQ(package.content.size(), 1u);
    const MDLGraph* graph = graphAt(package, 0);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->identifier.value(), "shuffled");
    EXPECT_EQ(graph->uid.value(), 50u);
    ASSERT_NE(graph->implementation.customImplementation(), nullptr);
    ASSERT_EQ(graph->outputs.size(), 1u);
    // The output refers to its node by uid: 52 is the second node below, the one whose
    // implementation stays empty.
    EXPECT_EQ(graph->outputs.itemAt(0)->nodeUid.value(), 52u);
    EXPECT_EQ(graph->outputs.itemAt(0)->identifier.value(), "out");
    ASSERT_EQ(graph->nodes.size(), 3u);

    // Members in another order; an element of no member's name skipped; an
    // operand of no known kind left out.
    const MDLGraphNode* constantNode = graph->nodes.itemAt(0);
    EXPECT_EQ(constantNode->uid.value(), 51u);
    EXPECT_EQ(constantNode->disabled.value(), 1u);
    const auto* constant = constantNode->implementation.childAs<MDLGraphNodeImplementationConstant>();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->typeModifier.value(), 1u);
    ASSERT_EQ(constant->operands.size(), 2u);
    const auto* count = dynamic_cast<const MDLOperandValue*>(constant->operands.itemAt(0));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->name.value(), "count");
    EXPECT_EQ(count->type.value(), "int");
    EXPECT_EQ(count->value.value(), "int(3)");
    EXPECT_TRUE(count->metaData.isDefaultValue.value());
    EXPECT_FALSE(count->metaData.acceptConnection.value());
    EXPECT_NE(dynamic_cast<const MDLOperandStruct*>(constant->operands.itemAt(1)), nullptr);

    // A node kind nothing knows leaves the implementation empty.
    EXPECT_EQ(graph->nodes.itemAt(1)->uid.value(), 52u);
    // The node itself stays in the list with its uid, so the nodes after it keep their index and
    // the output above still has its target.
    EXPECT_EQ(graph->nodes.itemAt(1)->implementation.child(), nullptr);

    const auto* instance = graph->nodes.itemAt(2)->implementation.childAs<MDLGraphNodeImplementationMVXInstance>();
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->path.value(), "pkg:///noise");
    ASSERT_EQ(instance->parameters.size(), 2u);
    EXPECT_EQ(instance->parameters.itemAt(0)->name.value(), "odd");
    // A parameter whose value has no child is kept too, which is why the size above is 2 and the
    // float3 parameter is at index 1.
    EXPECT_EQ(instance->parameters.itemAt(0)->value.child(), nullptr);
    EXPECT_NE(instance->parameters.itemAt(1)->value.childAs<ValueFloat3>(), nullptr);
    EXPECT_TRUE(instance->parameters.itemAt(1)->isDefaultValue.value());
    ASSERT_EQ(instance->inputBridgings.size(), 1u);
    EXPECT_EQ(instance->inputBridgings.itemAt(0)->localIdentifier.value(), "$7");
    EXPECT_EQ(instance->inputBridgings.itemAt(0)->identifier.value(), "pattern");
}

// Rows that read successfully may add a rewrite and a check; for rows with an error code the test
// returns before either is used. A new file in the folder needs a row here, or EveryFileIsListed
// fails.
const PackageCase packageCases[] = {
    {"001-every-kind.mvx", Reader::Success, Rewrite::Identical,
     [](const Package& package) {
         // Items 0 and 2 have to be graphs; of item 1 only its presence is checked, through the
         // size.
         ASSERT_EQ(package.content.size(), 3u);
         ASSERT_NE(graphAt(package, 0), nullptr);
         EXPECT_EQ(graphAt(package, 0)->nodes.size(), 8u);
         ASSERT_NE(graphAt(package, 2), nullptr);
     }},
    {"002-model-graph.mvx", Reader::Success, Rewrite::Identical,
     [](const Package& package) {
         ASSERT_EQ(package.content.size(), 1u);
         ASSERT_NE(graphAt(package, 0), nullptr);
         EXPECT_NE(graphAt(package, 0)->implementation.childAs<StructureGraphImplementation>(), nullptr);
     }},
    {"003-members-in-any-order.mvx", Reader::Success, Rewrite::AsWritten, checkShuffled},
    {"004-defaults-spelled-out.mvx", Reader::Success, Rewrite::AsWritten,
     [](const Package& package) {
         ASSERT_EQ(package.content.size(), 1u);
         ASSERT_NE(graphAt(package, 0), nullptr);
         EXPECT_EQ(graphAt(package, 0)->nodes.size(), 2u);
     }},
    {"101-graph-without-nodes.mvx", Reader::MissingMember},
    {"102-node-without-implementation.mvx", Reader::MissingMember},
    {"103-parameter-without-value.mvx", Reader::MissingMember},
    {"104-operand-without-type.mvx", Reader::MissingMember},
    {"105-annotation-without-operands.mvx", Reader::MissingMember},
    {"106-input-without-nodeuid.mvx", Reader::MissingMember},
    {"107-custom-implementation-without-definition-id.mvx", Reader::MissingMember},
    {"108-two-kinds-in-implementation.mvx", Reader::NotWellFormed},
    {"109-flag-without-v.mvx", Reader::MissingValue},
    {"110-flag-as-word.mvx", Reader::InvalidValue},
    // Hostile structures read as they stand; tests/mdldatacontrol builds
    // their controllers.
    {"201-graph-instance-cycle.mvx", Reader::Success},
    {"202-dot-loop.mvx", Reader::Success},
    {"203-huge-array-sizes.mvx", Reader::Success},
};

class MDLPackages : public testing::TestWithParam<PackageCase>
{
};

} // namespace

TEST_P(MDLPackages, ReadWithTheExpectedOutcome)
{
    const PackageCase& entry = GetParam();
    const QString path = QDir(MDLTest::packagesDir()).filePath(QString::fromUtf8(entry.file));
    const QByteArray bytes = TestSupport::readFile(path);
    ASSERT_FALSE(bytes.isEmpty()) << path.toStdString();

    Package package;
    QString error;
    const int code = MDLTest::readXml(QString::fromUtf8(bytes), package, &error);
    // The code decides what may follow, so a mismatch ends the test here and shows the reader's
    // own message.
    ASSERT_EQ(code, entry.code) << error.toStdString();
    if (code == Reader::MissingMember) {
        EXPECT_TRUE(error.startsWith(QStringLiteral("Reading Xml Error: invalid member "))) << error.toStdString();
    }
    // After an expected failure only the message matters: the package may be partly filled, so it
    // is neither written back nor checked.
    if (code != Reader::Success) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    if (entry.rewrite != Rewrite::No) {
        // Identical compares with the file just read, AsWritten with the file of the same name in
        // written/.
        QString expected = entry.rewrite == Rewrite::Identical
                               ? QString::fromUtf8(bytes)
                               : QString::fromUtf8(TestSupport::readFile(
                                     QDir(MDLTest::packagesDir()).filePath(QStringLiteral("written/") + entry.file)));
        ASSERT_FALSE(expected.isEmpty()) << entry.file;
        // writeXml returns its text without the XML declaration, so the declaration is cut from
        // the expected text as well. The 2 covers the closing mark itself: in a declaration with
        // only version 1.0 it is found at 19, and 21 characters go. The text must therefore
        // contain one.
        expected.remove(0, expected.indexOf(QLatin1String("?>")) + 2);
        EXPECT_EQ(MDLTest::withoutIndentation(MDLTest::writeXml(package)), MDLTest::withoutIndentation(expected));
    }
    // An empty std::function tests as false; calling it would throw.
    if (entry.check)
        entry.check(package);
}

INSTANTIATE_TEST_SUITE_P(Content, MDLPackages, testing::ValuesIn(packageCases),
                         [](const testing::TestParamInfo<PackageCase>& info) {
                             // gtest takes only letters, digits and underscores in a test name,
                             // while the file names contain hyphens and a dot, so they cannot be
                             // used as they are.
                             return TestSupport::corpusCaseName(info.param.file);
                         });

TEST(MDLPackagesTable, EveryFileIsListed)
{
    QStringList listed;
    for (const PackageCase& entry : packageCases)
        listed.append(QString::fromUtf8(entry.file));
    // The listing does not go into subfolders, so the files in written/ are not counted as
    // packages.
    const QStringList files = QDir(MDLTest::packagesDir()).entryList({QStringLiteral("*.mvx")}, QDir::Files);
    // Together with the loop below this makes table and folder match exactly. The file names are
    // distinct, so if all are listed and the counts agree, no row is repeated or names a file that
    // is gone.
    EXPECT_EQ(files.size(), qsizetype(std::size(packageCases)));
    for (const QString& file : files)
        EXPECT_TRUE(listed.contains(file)) << file.toStdString();
}
