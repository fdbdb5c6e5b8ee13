/*
 * Checks the free functions that walk a parsed package and rewrite values in it. Each test parses
 * a small literal, collects elements with one of the walks and compares the texts of their v
 * attributes. The element lists refer to the parsed document, which the test keeps alive in a
 * local variable while it uses them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXDataControl::FormatUpdaterDom;

namespace {

// The check does not stop the test: after a failed parse the caller still gets a document, and its
// later expectations fail as well.
std::unique_ptr<UpdaterDocument> parse(const QString& text)
{
    auto document = std::make_unique<UpdaterDocument>();
    EXPECT_TRUE(document->setContent(text.toUtf8()));
    return document;
}

// An element without a v attribute gives an empty string and keeps its place, so the result has as
// many entries as the input.
QStringList values(const ElementList& elements)
{
    QStringList result;
    for (const UpdaterElement& element : elements)
        result.append(getValue(element));
    return result;
}

// Mixes in elements the walks have to pass over: a foreign child among the dependencies, a
// dependency without a file name and an instance path without a value. The second instance sits in
// a nested group.
const QString package = QStringLiteral(
    "<package>"
    "<dependencies>"
    "<dependency><filename v=\"a.mvx\"/></dependency>"
    "<other/>"
    "<dependency><uid v=\"3\"/></dependency>"
    "<dependency><filename v=\"b.mvx\"/></dependency>"
    "</dependencies>"
    "<content>"
    "<graph><compNodes>"
    "<compNode><compImplementation><compInstance><path><value v=\"pkg:///one\"/></path></compInstance>"
    "</compImplementation></compNode>"
    "<compNode><compImplementation><compInstance><path/></compInstance></compImplementation></compNode>"
    "</compNodes></graph>"
    "<group><content><graph><compNodes><compNode><compImplementation><compInstance><path>"
    "<value v=\"pkg:///two\"/></path></compInstance></compImplementation></compNode></compNodes></graph>"
    "</content></group>"
    "</content>"
    "</package>");

} // namespace

TEST(FormatUpdaterDom, PackageWalks)
{
    const auto document = parse(package);
    EXPECT_EQ(getPackageElement(*document).tagName(), QStringLiteral("package"));
    EXPECT_EQ(getContentElement(*document).tagName(), QStringLiteral("content"));
    // The dependency that has only a uid counts here but gives no file name below; the foreign
    // child counts in neither.
    EXPECT_EQ(getDependencyElements(*document).size(), 3);
    EXPECT_EQ(values(getDependencyFileNames(*document)), (QStringList {"a.mvx", "b.mvx"}));
    EXPECT_EQ(values(getCompInstancePaths(*document)), (QStringList {"pkg:///one", "pkg:///two"}));
}

// A missing element gives a null element, and the walks accept that and return empty lists. A root
// with another name has no content element either.
TEST(FormatUpdaterDom, MissingStepsGiveEmptyResults)
{
    const auto document = parse(QStringLiteral("<package><content/></package>"));
    EXPECT_TRUE(getDependenciesElement(*document).isNull());
    EXPECT_TRUE(getDependencyFileNames(*document).isEmpty());
    EXPECT_TRUE(getCompInstancePaths(*document).isEmpty());
    const auto other = parse(QStringLiteral("<notapackage/>"));
    EXPECT_TRUE(getContentElement(*other).isNull());
    EXPECT_EQ(getValue(UpdaterElement()), QString());
}

// The order of the names decides before the order in the document: asking for b, then a gives 2
// before 1 and 5. The recursive walk takes all matches among the direct children first (1, 5, 2)
// and then goes below each child in turn: 3 and its child 4 under b, then 6 under c.
TEST(FormatUpdaterDom, ChildElementsOwnMatchesGroupedByNameThenBelowEachChild)
{
    const auto document = parse(QStringLiteral("<r><a v=\"1\"/><b v=\"2\"><a v=\"3\"><a v=\"4\"/></a></b><a v=\"5\"/>"
                                               "<c><b v=\"6\"/></c></r>"));
    const UpdaterElement root = document->documentElement();
    EXPECT_EQ(values(getChildElements(root, QStringList {"b", "a"}, false)), (QStringList {"2", "1", "5"}));
    EXPECT_EQ(values(getChildElements(root, QStringList {"a", "b"}, true)),
              (QStringList {"1", "5", "2", "3", "4", "6"}));
}

// The order of the rules matters, not how closely they fit: the prefix rule turns "abc" into "bbc"
// although an exact rule for "abc" follows. Matching is case-sensitive, and a rule of an unknown
// kind such as 7 does not match.
TEST(FormatUpdaterDom, FirstMatchingRuleWins)
{
    const ValueReplacements rules {{"a", "b", ValueReplacement::Prefix}, {"abc", "x", ValueReplacement::Exact}};
    QString result;
    ASSERT_TRUE(applyReplacements(rules, QStringLiteral("abc"), result));
    EXPECT_EQ(result, QStringLiteral("bbc"));
    ASSERT_TRUE(applyReplacements({{"abc", "z", ValueReplacement::Prefix}}, QStringLiteral("abc"), result));
    EXPECT_EQ(result, QStringLiteral("z"));
    EXPECT_FALSE(applyReplacements({{"ABC", "z", ValueReplacement::Exact}}, QStringLiteral("abc"), result));
    EXPECT_FALSE(applyReplacements({{"abc", "z", 7}}, QStringLiteral("abc"), result));
}

// The result tells whether a rule matched, not whether a text changed: replacing "keep" with
// "keep" still gives true.
TEST(FormatUpdaterDom, ReplaceValuesRewritesMatchesAndCountsUnchangedMatches)
{
    const auto document = parse(QStringLiteral("<r><e v=\"old/x\"/><e v=\"keep\"/><e/></r>"));
    const ElementList elements = getChildElements(document->documentElement(), QStringLiteral("e"), false);
    EXPECT_TRUE(replaceValues(elements, {{"old/", "new/", ValueReplacement::Prefix}}));
    EXPECT_EQ(values(elements), (QStringList {"new/x", "keep", ""}));
    EXPECT_TRUE(replaceValues(elements, {{"keep", "keep", ValueReplacement::Exact}}));
    EXPECT_FALSE(replaceValues(elements, {{"none", "x", ValueReplacement::Exact}}));
    UpdaterElement last = elements.last();
    // This element had no v attribute, so setting the value has to create one.
    setValueAttribute(last, QStringLiteral("set"));
    EXPECT_EQ(getValue(last), QStringLiteral("set"));
}
