// The compact document of the format updaters: it must read and write text
// exactly as QDomDocument does, and its element operations must keep the
// tree consistent.
#include <gtest/gtest.h>

#include <QDomDocument>

#include "mvxdatacontrol/updaters/UpdaterDocument.h"
#include "mvxdatacontrol/updaters/UpdaterElement.h"

using namespace Ptv::MVXDataControl;

namespace {

// The outcome of reading a text and writing it back, the same for both implementations. The text
// is filled only after a successful read, so for a refused input both sides must leave it empty
// and the error fields carry the comparison.
struct Parsed
{
    bool ok = false;
    QByteArray text;
    QString message;
    int line = -1;
    int column = -1;
};

Parsed throughDom(const QByteArray& input)
{
    Parsed result;
    QDomDocument document;
    // The `false` turns namespace processing off, so a prefixed name such as `a:c` stays one plain
    // tag name and `xmlns:a` an ordinary attribute.
    result.ok = document.setContent(input, false, &result.message, &result.line, &result.column);
    if (result.ok)
        result.text = document.toByteArray(1);
    return result;
}

Parsed throughUpdaterDocument(const QByteArray& input)
{
    Parsed result;
    UpdaterDocument document;
    UpdaterDocument::ParseError error;
    result.ok = document.setContent(input, &error);
    if (result.ok)
        result.text = document.toByteArray(1);
    // Copied after a successful read too: the values a fresh ParseError holds then must equal what
    // QDomDocument leaves in the fields of Parsed, since the test compares them for good inputs as
    // well.
    result.message = error.message;
    result.line = error.line;
    result.column = error.column;
    return result;
}

// A failed parse is recorded but does not stop the caller, because EXPECT_TRUE is not fatal; the
// test then goes on with whatever the document holds.
std::unique_ptr<UpdaterDocument> parsedDocument(const QByteArray& text)
{
    auto document = std::make_unique<UpdaterDocument>();
    EXPECT_TRUE(document->setContent(text));
    return document;
}

} // namespace

class WrittenLikeTheDom : public testing::TestWithParam<const char*>
{
};

TEST_P(WrittenLikeTheDom, SameTextOrSameError)
{
    const QByteArray input(GetParam());
    const Parsed dom = throughDom(input);
    const Parsed ours = throughUpdaterDocument(input);
    EXPECT_EQ(ours.ok, dom.ok);
    EXPECT_EQ(ours.text, dom.text);
    EXPECT_EQ(ours.message, dom.message);
    EXPECT_EQ(ours.line, dom.line);
    EXPECT_EQ(ours.column, dom.column);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, WrittenLikeTheDom,
    testing::Values("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n  <identifier v=\"wood\"/>\n  <content>\n"
                    "    <graph><uid v=\"1\"/></graph>\n  </content>\n</package>\n",
                    "<p><a v=\"x&quot;y&lt;&gt;&amp;\n\t\r]]>\"/><b>text &lt; &gt; ]]&gt; \" q</b></p>",
                    "<p><c><!-- com --><d/></c><e><![CDATA[x]]>y</e><?pi data?><f>  </f><g>a<h/>b</g></p>",
                    "<p><e><![CDATA[  ]]></e><g>\r\n</g><h>a\rb&#13;</h><i><![CDATA[a]]]]><![CDATA[>b]]></i></p>",
                    "<p><a><![CDATA[x]]><b/></a><c><b/>t</c>t<d/></p>", "<p><?t?><?u  d ?></p>",
                    "<?xml version=\"1.0\" standalone=\"yes\"?><!-- top --><p/>\n<!-- end -->",
                    "<!DOCTYPE p SYSTEM \"x.dtd\"><p/>", "<!DOCTYPE p PUBLIC \"-//x\" \"y'z\"><p/>",
                    "<!DOCTYPE p [<!ENTITY e \"val\">]><p>&e;</p>", "<p xmlns:a=\"u\"><a:c a:b=\"1\"/></p>",
                    "<p>\xc3\xa9t\xc3\xa9 <x v=\"\xe2\x82\xac\"/></p>", "<p>&lt;&#65;</p>",
                    // Errors: the parser's own message, line and column.
                    "", "<package><a></package>", "<package/><other/>", "<package>\x1f</package>", "junk",
                    "<package><a v=\"1></a></package>", "<?xml version=\"1.0\"?>", "<package>&foo;</package>",
                    "<p>&#x1F;</p>", "<package>\n<content>\n</package>"));

TEST(UpdaterDocument, DeclaredEncodingIsWrittenAsTheUtf8ItIs)
{
    // In ISO-8859-1 the byte E9 alone is the character U+00E9; in UTF-8 it takes the two bytes C3
    // A9. The declaration has to change along with the bytes, or a reader would take them for two
    // characters.
    const auto document = parsedDocument("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><p v=\"\xe9\"/>");
    const QByteArray text = document->toByteArray(1);
    EXPECT_EQ(text, QByteArray("<?xml version='1.0' encoding='UTF-8'?>\n<p v=\"\xc3\xa9\"/>\n"));
    // Read back, the character is the same.
    EXPECT_EQ(parsedDocument(text)->documentElement().attribute(QStringLiteral("v")), QString(QChar(0xe9)));
}

// Where the DOM writes several attributes of an element in the order of its
// hash, this document keeps their order.
TEST(UpdaterDocument, AttributesKeepTheirOrder)
{
    EXPECT_EQ(parsedDocument("<p c=\"3\" a=\"1\" b=\"2\"/>")->toByteArray(1),
              QByteArray("<p c=\"3\" a=\"1\" b=\"2\"/>\n"));
    const auto document = parsedDocument("<p c=\"3\"/>");
    UpdaterElement root = document->documentElement();
    root.setAttribute(QStringLiteral("a"), QStringLiteral("1"));
    // Setting an attribute that exists replaces its value in place: `c` stays first with the value
    // 4, while the new `a` went to the end.
    root.setAttribute(QStringLiteral("c"), QStringLiteral("4"));
    EXPECT_EQ(document->toByteArray(1), QByteArray("<p c=\"4\" a=\"1\"/>\n"));
}

TEST(UpdaterDocument, ElementWalksSkipOtherNodes)
{
    // Six child nodes, three of them elements: text, a(1), comment, b(2), text, a(3). The walks
    // below have to step over the text and the comment between the elements.
    const auto document = parsedDocument("<r>t<a v=\"1\"/><!--c--><b v=\"2\"/>u<a v=\"3\"/></r>");
    const UpdaterElement root = document->documentElement();
    EXPECT_EQ(root.childNodeCount(), 6);
    EXPECT_EQ(root.firstChildElement().tagName(), QStringLiteral("a"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("b")).attribute(QStringLiteral("v")), QStringLiteral("2"));
    EXPECT_EQ(root.lastChildElement(QStringLiteral("a")).attribute(QStringLiteral("v")), QStringLiteral("3"));
    // From a(1) the walk by name passes the comment, b(2) and the text before it reaches a(3).
    EXPECT_EQ(root.firstChildElement().nextSiblingElement(QStringLiteral("a")).attribute(QStringLiteral("v")),
              QStringLiteral("3"));
    EXPECT_TRUE(root.firstChildElement(QStringLiteral("unknown")).isNull());
    EXPECT_EQ(root.lastChildElement().previousSiblingElement().tagName(), QStringLiteral("b"));
    EXPECT_EQ(root.childElements(QStringLiteral("a")).size(), 2);
    EXPECT_EQ(root.firstChildElement().parentElement(), root);
    // The root element has the document above it, which is no element, so its parent element is
    // null.
    EXPECT_TRUE(root.parentElement().isNull());
    EXPECT_EQ(root.attribute(QStringLiteral("none"), QStringLiteral("default")), QStringLiteral("default"));
}

TEST(UpdaterDocument, ElementsByTagNameIsASnapshotInDocumentOrder)
{
    // Document order puts an element before its descendants and those before its next sibling: 1,
    // then 2 inside `b`, then 3, then 4 inside 3.
    const auto document = parsedDocument("<a n=\"1\"><b><a n=\"2\"/></b><a n=\"3\"><a n=\"4\"/></a></a>");
    QStringList order;
    const QList<UpdaterElement> all = document->elementsByTagName(QStringLiteral("a"));
    for (const UpdaterElement& element : all)
        order.append(element.attribute(QStringLiteral("n")));
    EXPECT_EQ(order, (QStringList {"1", "2", "3", "4"}));
    // A search from an element leaves out the element itself: the root is an `a` too, so three are
    // found here against four from the document.
    EXPECT_EQ(document->documentElement().elementsByTagName(QStringLiteral("a")).size(), 3);

    UpdaterElement root = document->documentElement();
    root.appendElement(QStringLiteral("a"));
    // The list taken before the append keeps its four entries, unlike a QDomNodeList, which
    // follows the tree. Code may therefore change the tree while it loops over such a list.
    EXPECT_EQ(all.size(), 4);
    EXPECT_EQ(document->elementsByTagName(QStringLiteral("a")).size(), 5);
}

TEST(UpdaterDocument, MovingInsertingAndRemovingKeepTheTreeSound)
{
    const auto document = parsedDocument("<r><a/><b/><c/></r>");
    UpdaterElement root = document->documentElement();
    // The handles `a`, `b` and `c` are used through all the moves below: a handle refers to its
    // element wherever that stands in the tree.
    UpdaterElement a = root.firstChildElement(QStringLiteral("a"));
    const UpdaterElement c = root.firstChildElement(QStringLiteral("c"));
    // Moving an element takes it from where it was.
    EXPECT_EQ(root.insertBefore(c, a), c);
    EXPECT_EQ(document->toByteArray(1), QByteArray("<r>\n <c/>\n <a/>\n <b/>\n</r>\n"));
    UpdaterElement b = root.firstChildElement(QStringLiteral("b"));
    // Appending also takes the element from its old parent: `a` leaves `r` and becomes the child
    // of `b`. The call returns the element moved, or a null element when it refuses.
    EXPECT_EQ(b.appendChild(a), a);
    EXPECT_EQ(document->toByteArray(1), QByteArray("<r>\n <c/>\n <b>\n  <a/>\n </b>\n</r>\n"));
    // No cycles: an element cannot go below itself.
    EXPECT_TRUE(a.appendChild(b).isNull());
    EXPECT_TRUE(b.appendChild(b).isNull());
    // Removal detaches, and only a child can be removed.
    EXPECT_FALSE(root.removeChild(a));
    EXPECT_TRUE(b.removeChild(a));
    // The handle outlives the removal; the element is merely no longer part of the tree.
    EXPECT_FALSE(a.isAttached());
    EXPECT_TRUE(b.isAttached());
    EXPECT_EQ(document->toByteArray(1), QByteArray("<r>\n <c/>\n <b/>\n</r>\n"));
    // An element of another document is refused.
    UpdaterDocument other;
    // An element belongs to the document that created it, even before it is attached anywhere.
    EXPECT_TRUE(root.appendChild(other.createElement(QStringLiteral("x"))).isNull());
    // Clearing drops children and attributes, keeping the element.
    b.setAttribute(QStringLiteral("v"), QStringLiteral("1"));
    b.appendElement(QStringLiteral("d"));
    b.clearContent();
    // The same text as before the attribute and the child `d` were added, so both are gone while
    // `b` keeps its place after `c`.
    EXPECT_EQ(document->toByteArray(1), QByteArray("<r>\n <c/>\n <b/>\n</r>\n"));
}

TEST(UpdaterDocument, RevisionMovesWithEveryChange)
{
    const auto document = parsedDocument("<r><a v=\"1\"/></r>");
    quint64 revision = document->revision();
    UpdaterElement a = document->documentElement().firstChildElement();
    // Reads only: neither looking up an attribute nor searching by name may move the revision.
    a.attribute(QStringLiteral("v"));
    document->elementsByTagName(QStringLiteral("a"));
    EXPECT_EQ(document->revision(), revision);
    // The changes run in this order on one tree and build on each other: `clearContent` has the
    // attribute and the child `c` to drop, and the removal comes last because it detaches `a`.
    // Each is measured against the revision left by the one before, so every single change has to
    // raise it.
    for (const auto& change : std::initializer_list<std::function<void()>> {
             [&] { a.setAttribute(QStringLiteral("v"), QStringLiteral("2")); },
             [&] { a.setTagName(QStringLiteral("b")); }, [&] { a.appendElement(QStringLiteral("c")); },
             [&] { a.clearContent(); }, [&] { document->documentElement().removeChild(a); }}) {
        change();
        EXPECT_GT(document->revision(), revision);
        revision = document->revision();
    }
}

TEST(UpdaterDocument, DeepNestingIsReadAndWrittenWithoutExhaustingTheStack)
{
    // Deep enough that reading, writing or destroying the tree with one call frame per level would
    // be likely to overflow a usual thread stack.
    constexpr int depth = 200000;
    QByteArray text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    UpdaterDocument document;
    ASSERT_TRUE(document.setContent(text));
    // Without indentation, because one blank per level would add 0 + 1 + ... + 199,999 blanks,
    // about 20 billion, before the opening tags alone.
    const QByteArray written = document.toByteArray(0);
    // The innermost element is empty and is written as `<a/>`, which leaves 199,999 opening tags.
    EXPECT_EQ(written.count("<a>"), depth - 1);
    EXPECT_TRUE(written.contains("<a/>"));
}

TEST(UpdaterDocument, AFailedParseLeavesAnEmptyDocument)
{
    UpdaterDocument document;
    // Filled first, so that the failed parse below has old content to drop: a caller must not find
    // the previous tree after a failure.
    ASSERT_TRUE(document.setContent("<a/>"));
    EXPECT_FALSE(document.setContent("<a>"));
    EXPECT_TRUE(document.documentElement().isNull());
    EXPECT_EQ(document.toByteArray(1), QByteArray());
}
