/*
 * Exercises a tree of typed messages: its rendering as indented lines, its highest type, its hash
 * and its two traversals, and then the global list of messages. Trees are built with addChild,
 * whose text form returns the new child so that calls can be chained downwards. The last case
 * repeats the reading methods on a very deep tree under a small stack.
 */
#include "core/GlobalMsgList.h"
#include "core/Msg.h"
#include "support/RunOnStack.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using Ptv::Core::Msg;

TEST(Msg, EmptyRootGivesNothing)
{
    Msg root;
    EXPECT_EQ(root.toString(3), QString());
    EXPECT_TRUE(root.getHash().isEmpty());
    EXPECT_EQ(root.getMaxMsgType(), 0);
    EXPECT_TRUE(root.toStringList(3).isEmpty());
}

TEST(Msg, LinesAreIndentedByDepth)
{
    Msg root(QStringLiteral("R"), Msg::Info);
    auto e = root.addChild(QStringLiteral("E"), Msg::Error);
    e->addChild(QStringLiteral("D"), Msg::Info);

    // The argument is the number of spaces per level: with 3, E at depth 1 gets three and D at
    // depth 2 gets six. Lines are joined by breaks, with none at the end.
    EXPECT_EQ(root.toString(3), QStringLiteral("R\n   E\n      D"));
    EXPECT_EQ(root.toStringList(0), (QStringList{"R", "E", "D"}));
    // 4 is the value of Error, found on the middle node, so both its parent and its child are
    // outranked.
    EXPECT_EQ(root.getMaxMsgType(), 4);
}

TEST(Msg, EmptyTextStillDeepensChildren)
{
    Msg root(QStringLiteral("R"), Msg::Info);
    auto silent = root.addChild(QString(), Msg::Info);
    silent->addChild(QStringLiteral("X"), Msg::Notice);
    // Line breaks inside a text are not re-indented.
    root.addChild(QStringLiteral("a\nb"), Msg::Info);

    // X lies at depth 2 and gets 2 * 3 = 6 spaces although its parent, having no text, yields no
    // line. The text with a break stays one entry, indented before its first character only.
    EXPECT_EQ(root.toStringList(3), (QStringList{"R", "      X", "   a\nb"}));
}

TEST(Msg, NullChildrenAreSkipped)
{
    Msg root(QStringLiteral("R"), Msg::Info);
    root.addChild(Msg::SPtr());
    root.addChild(QStringLiteral("A"), Msg::Warning);
    root.addChild(Msg::SPtr());

    EXPECT_EQ(root.toString(2), QStringLiteral("R\n  A"));
    EXPECT_EQ(root.getMaxMsgType(), 3);
    QList<Msg::SPtr> all;
    root.collectDescendants(all);
    // Just A: the null children are left out, and so is the root the call is made on.
    EXPECT_EQ(all.size(), 1);
    int visited = 0;
    Msg::visit(QSharedPointer<const Msg>(new Msg(root)), [&](const Msg::ConstSPtr&) {
        ++visited;
        return true;
    });
    // Unlike collectDescendants, visit also counts the node it starts from: the copied root and A
    // make 2.
    EXPECT_EQ(visited, 2);
}

TEST(Msg, MaxTypeOfDeepTrees)
{
    Msg root;
    root.addChild(QStringLiteral("a"), Msg::AutoChange)->addChild(QStringLiteral("b"), Msg::Warning);
    root.addChild(QStringLiteral("c"), Msg::Notice);
    EXPECT_EQ(root.getMaxMsgType(), 3);

    Msg first;
    first.addChild(QStringLiteral("err"), Msg::Error);
    first.addChild(QStringLiteral("x"), Msg::Notice)->addChild(QStringLiteral("y"), Msg::Warning);
    // The Error comes first here, so the lower types read after it must not replace the maximum.
    EXPECT_EQ(first.getMaxMsgType(), 4);
}

TEST(Msg, HashIgnoresTypesAndDepth)
{
    Msg a(QStringLiteral("R"), Msg::Info);
    a.addChild(QStringLiteral("x"), Msg::Info)->addChild(QStringLiteral("y"), Msg::Info);

    Msg b(QStringLiteral("R"), Msg::Error);
    b.addChild(QStringLiteral("x"), Msg::Warning);
    b.addChild(QStringLiteral("y"), Msg::Notice);

    Msg c(QStringLiteral("R"), Msg::Info);
    c.addChild(QStringLiteral("y"), Msg::Info);
    c.addChild(QStringLiteral("x"), Msg::Info);

    EXPECT_EQ(a.getHash().size(), 20);
    // The hash is the raw 20-byte SHA-1 of the texts, parent before children, joined by line
    // breaks. Trees a and b both give R, x, y and so match, although y is a grandchild in one and
    // a child in the other; c gives R, y, x.
    EXPECT_EQ(a.getHash(), QCryptographicHash::hash("R\nx\ny", QCryptographicHash::Sha1));
    EXPECT_EQ(a.getHash(), b.getHash());
    EXPECT_NE(a.getHash(), c.getHash());
}

TEST(Msg, VisitPrunesWhenFunctionRefuses)
{
    auto root = QSharedPointer<Msg>::create(QStringLiteral("R"), Msg::Info);
    auto skip = root->addChild(QStringLiteral("skip"), Msg::Info);
    skip->addChild(QStringLiteral("hidden"), Msg::Info);
    root->addChild(QStringLiteral("next"), Msg::Info)->addChild(QStringLiteral("deep"), Msg::Info);

    QStringList seen;
    Msg::visit(root, [&](const Msg::ConstSPtr& m) {
        seen << m->text();
        // Returning false cuts off the children of that node, not its siblings: hidden is never
        // seen, next and deep still are.
        return m->text() != QLatin1String("skip");
    });
    EXPECT_EQ(seen, (QStringList{"R", "skip", "next", "deep"}));

    QList<Msg::SPtr> descendants;
    root->collectDescendants(descendants);
    QStringList texts;
    for (const auto& m : descendants)
        texts << m->text();
    EXPECT_EQ(texts, (QStringList{"skip", "hidden", "next", "deep"}));
}

TEST(Msg, GlobalListHoldsAndCopies)
{
    auto& list = Ptv::Core::GlobalMsgList::instance();
    // The list is one instance for the whole process, so it is emptied before the case, whatever
    // ran earlier, and again after it.
    list.clear();
    EXPECT_FALSE(list.hasMessages());
    list.append(QSharedPointer<Msg>::create(QStringLiteral("one"), Msg::Info));
    QList<Msg::SPtr> more;
    more.append(QSharedPointer<Msg>::create(QStringLiteral("two"), Msg::Info));
    list.append(more);
    QList<Msg::SPtr> copy;
    copy.append(QSharedPointer<Msg>::create(QStringLiteral("zero"), Msg::Info));
    list.copyTo(copy);
    // copyTo appends to the list it is given: zero keeps its place, and one and two follow it.
    ASSERT_EQ(copy.size(), 3);
    EXPECT_EQ(copy[2]->text(), QStringLiteral("two"));
    list.clear();
    EXPECT_FALSE(list.hasMessages());
}

// A report as deep as what it describes is read on a small stack; a
// message shared by two parents is read below each.
TEST(Msg, DeepAndSharedTreesAreReadWithoutAStackFramePerLevel)
{
    // Deep enough for a frame per level to show on the small stack; the
    // chain is destroyed on the test's own stack.
    constexpr int depth = 5'000;
    const auto root = QSharedPointer<Msg>::create(QStringLiteral("root"), Msg::Info);
    Msg::SPtr bottom = root;
    for (int i = 0; i < depth; ++i)
        bottom = bottom->addChild(QStringLiteral("level"), Msg::Notice);
    const Msg::SPtr shared = QSharedPointer<Msg>::create(QStringLiteral("shared"), Msg::Error);
    // The same object is added twice, so each traversal must report it once per link rather than
    // once per object.
    bottom->addChild(shared);
    bottom->addChild(shared);
    int maxType = -1;
    QStringList lines;
    QList<Msg::SPtr> descendants;
    int visited = 0;
    // Only the reading runs on the small stack; the results live outside the lambda and are
    // checked afterwards.
    ASSERT_TRUE(TestSupport::runOnSmallStack([&] {
        maxType = root->getMaxMsgType();
        lines = root->toStringList(0);
        root->collectDescendants(descendants);
        Msg::visit(root, [&visited](const Msg::ConstSPtr&) {
            ++visited;
            return true;
        });
    }));
    EXPECT_EQ(maxType, int(Msg::Error));
    // The root, 5000 levels and the shared message twice make 5003 lines; the descendants leave
    // out the root and make 5002.
    ASSERT_EQ(lines.size(), depth + 3);
    EXPECT_EQ(lines.last(), QStringLiteral("shared"));
    EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("shared"));
    EXPECT_EQ(descendants.size(), depth + 2);
    EXPECT_EQ(descendants.last(), shared);
    EXPECT_EQ(visited, depth + 3);
}
