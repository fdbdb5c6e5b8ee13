// The combined error record (tooltip, worst type, identity) and the shared
// helpers of the checks: report trees, type display names, safe texts.
#include <gtest/gtest.h>

#include "core/Msg.h"
#include "mvxdatacontrol/errors/ErrorData.h"
#include "mvxdatacontrol/errors/ErrorReports.h"
#include "mvxdatacontrol/errors/ErrorTexts.h"
#include "mvxdatacontrol/errors/ResourceErrorProviderCheckLinkedFile.h"
#include "mvxdatacontrol/graph/ConnectorTypeRecord.h"

#include "ErrorsFixture.h"

using Ptv::Core::Msg;
using Ptv::MVXDataControl::ConnectorTypeRecord;
using Ptv::MVXDataControl::Errors::ErrorData;
namespace Errors = Ptv::MVXDataControl::Errors;

namespace {

// Flattens the tooltip to one string per entry, type first, as in "2 once", so a single comparison
// covers order, type, text and repeat count.
QStringList tooltipTexts(ErrorData& data)
{
    QStringList texts;
    for (const Msg& message : data.getTooltip().messages)
        texts.append(QString::number(message.type()) + QLatin1Char(' ') + message.text());
    return texts;
}

} // namespace

TEST(ErrorDataTest, NullAndEmptyTrees)
{
    ErrorData none;
    EXPECT_TRUE(none.getTooltip().messages.isEmpty());
    EXPECT_EQ(none.getMaxMsgType(), 0);
    EXPECT_TRUE(none.getHash().isEmpty());

    // The root carries type 4, but without text or children that type does not count, so an empty
    // report cannot look like an error.
    ErrorData bare(QSharedPointer<Msg>::create(QString(), 4));
    EXPECT_EQ(bare.getMaxMsgType(), 0) << "no text and no children: nothing";
    auto root = QSharedPointer<Msg>::create(QString(), 1);
    root->addChild(QStringLiteral("x"), 3);
    // The worst type is taken over the whole tree: the textless root has type 1, its child 3, and
    // the result is 3.
    EXPECT_EQ(ErrorData(root).getMaxMsgType(), 3);
}

// Entries are grouped by trimmed text, case-sensitively, in the order first met with parents
// before children. "twice or more" occurs three times with its own types 1, 2 and 2, yet its entry
// shows 4, because the first occurrence has the nested type 4 message below it.
TEST(ErrorDataTest, TooltipGroupsTextsInFirstOrder)
{
    auto root = QSharedPointer<Msg>::create();
    root->addChild(QStringLiteral(" once "), 2);
    auto parent = root->addChild(QStringLiteral("twice or more"), 1);
    parent->addChild(QStringLiteral("nested"), 4);
    root->addChild(QStringLiteral("Twice or more"), 3); // letter case differs
    root->addChild(QStringLiteral("   "), 4);           // blank: never shown
    root->addChild(QStringLiteral("twice or more  "), 2);
    root->addChild(QStringLiteral("twice or more"), 2);
    ErrorData data(root);
    EXPECT_EQ(tooltipTexts(data), (QStringList{"2 once", "4 twice or more (3 times)", "4 nested",
                                               "3 Twice or more"}));
    // Compares addresses, not contents: the second call must hand back the same object instead of
    // building another.
    EXPECT_EQ(&data.getTooltip(), &data.getTooltip()) << "built once";
    EXPECT_EQ(data.getMaxMsgType(), 4);

    // Copied after the tooltip and worst type were derived, so the copy has to yield the same
    // entries as its source.
    ErrorData copy = data;
    EXPECT_EQ(tooltipTexts(copy), tooltipTexts(data)) << "copies carry what was derived";
}

TEST(ErrorDataTest, IdentityFollowsTextsTypesAndShape)
{
    // Gives trees of one shape, an empty root over one child, so that two of them differ only in
    // the text or type passed in.
    auto tree = [](const QString& text, int type) {
        auto root = QSharedPointer<Msg>::create();
        root->addChild(text, type);
        return root;
    };
    ErrorData a(tree(QStringLiteral("x"), 3));
    ErrorData b(tree(QStringLiteral("x"), 3));
    ErrorData c(tree(QStringLiteral("x"), 4));
    ErrorData d(tree(QStringLiteral("y"), 3));
    // The two trees are separate objects with equal content, so the identity must come from the
    // content and not from addresses.
    EXPECT_EQ(a.getHash(), b.getHash());
    EXPECT_NE(a.getHash(), c.getHash());
    EXPECT_NE(a.getHash(), d.getHash());
    EXPECT_EQ(a.getHash().size(), 20);

    // A subtree of known identity counts with that identity: the same tree
    // hashed whole or through its children's identities is the same.
    auto outer = QSharedPointer<Msg>::create();
    outer->addChild(a.message);
    ErrorData::KnownIdentities known;
    // The map is keyed by message address. Its use is a shortcut only: with or without it the
    // outer tree must get the same identity, or unchanged results would look changed.
    known.insert(a.message.get(), a.getHash());
    EXPECT_EQ(ErrorData::computeIdentity(outer.get(), &known), ErrorData::computeIdentity(outer.get()));
}

TEST(ErrorReportsTest, AppendHelpersMakeTheRootOnDemand)
{
    QSharedPointer<Msg> report;
    // An empty text or a null child adds nothing and leaves the report null, so a caller can take
    // a null report to mean that nothing was found.
    EXPECT_FALSE(Errors::appendMessage(report, QString(), 3));
    EXPECT_FALSE(report);
    EXPECT_FALSE(Errors::appendChildMessage(report, {}));
    EXPECT_FALSE(report);
    // The first real message creates the root. The root has no text and type 0, so it neither
    // shows up itself nor raises the worst type of the report.
    const auto child = Errors::appendMessage(report, QStringLiteral("a"), 3);
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->text().isEmpty());
    EXPECT_EQ(report->type(), 0);
    ASSERT_EQ(report->children().size(), 1);
    EXPECT_EQ(report->children()[0], child);
    const auto other = QSharedPointer<Msg>::create(QStringLiteral("b"), 4);
    EXPECT_EQ(Errors::appendChildMessage(report, other), other);
    EXPECT_EQ(report->children().size(), 2);
    EXPECT_EQ(report->children()[1], other) << "shared, not copied";
}

TEST(ErrorReportsTest, TypeDisplayNames)
{
    // Each flag with a name adds it, joined by "or": 1 is Color, 2 Grayscale, 4 Boolean and 16
    // Integer, so 1 | 16 gives "Color or Integer". Flag 8 has no name and alone gives an empty
    // string.
    EXPECT_EQ(Errors::getTypeDisplayName(ConnectorTypeRecord::fromFlags(1 | 16)), QStringLiteral("Color or Integer"));
    EXPECT_EQ(Errors::getTypeDisplayName(ConnectorTypeRecord::fromFlags(1 | 2 | 4)),
              QStringLiteral("Color or Grayscale or Boolean"));
    EXPECT_EQ(Errors::getTypeDisplayName(ConnectorTypeRecord::fromFlags(8)), QString());
    EXPECT_EQ(Errors::getTypeDisplayName(ConnectorTypeRecord::fromFlags(0)), QString());
    // Two flags are set here, yet a single name comes out, not two joined by "or".
    EXPECT_EQ(Errors::getTypeDisplayName(ConnectorTypeRecord::fromFlags(0x20000 | 0x40000)), QStringLiteral("Template1"));
    // A named record shows the name it carries; no flag names are put together for it.
    ConnectorTypeRecord named{ConnectorTypeRecord::Named, 1, "float3"};
    EXPECT_EQ(Errors::getTypeDisplayName(named), QStringLiteral("float3"));
    EXPECT_EQ(Errors::getTypeDisplayName(ConnectorTypeRecord::none()), QString());
}

TEST(ErrorReportsTest, AliasHint)
{
    // The alias is the part before "://". "a" occurs twice but is listed once, in first-seen
    // order, and "C:/w" is left out because a drive letter is not followed by "://".
    const auto hint = Errors::makeUnresolvedAliasesMessage(
        {QStringLiteral("a://x"), QStringLiteral("b://y"), QStringLiteral("a://z"), QStringLiteral("C:/w")}, 3);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("Check the Aliases are defined in your project: a, b"))
        << hint->text().toStdString();
    EXPECT_EQ(hint->type(), 3);
    // With no alias among the paths there is no hint at all, rather than a sentence ending in an
    // empty list.
    EXPECT_FALSE(Errors::makeUnresolvedAliasesMessage({QStringLiteral("c:/w")}, 3));
    EXPECT_FALSE(Errors::makeUnresolvedAliasesMessage({}, 3));
    EXPECT_EQ(Errors::makeUnresolvedAliasesMessage({QStringLiteral("<i>x://y")}, 3)->text(),
              QStringLiteral("Check the Aliases are defined in your project: &lt;i&gt;x"));
}

TEST(ErrorReportsTest, SafeTexts)
{
    EXPECT_EQ(Errors::escapeForMessage(QStringLiteral("a<b>&\"c\"")), QStringLiteral("a&lt;b&gt;&amp;&quot;c&quot;"));
    // Keeps a text on one log line. Line feed, carriage return and tab become two-character
    // escapes, other control characters and the line separator 0x2028 become hex escapes, and
    // ordinary non-ASCII letters such as "é" stay as they are.
    EXPECT_EQ(Errors::toLogLine(QStringLiteral("a\nb\r\tc") + QChar(0x1f) + QChar(0x2028) + QStringLiteral("é")),
              QStringLiteral("a\\nb\\r\\tc\\x1f\\x2028é"));
}
