/*
 * Checks the XmlPath type, the DOM searches and the stream reader helpers of DomTools against
 * small inline XML texts. The DOM searches mostly go through parse() and select(), which turn the
 * elements found into strings, so a comparison covers their order and number too. The stream tests
 * first step into the root element, then check both the answer of a call and where it leaves the
 * reader.
 */
#include "core/DomTools.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>

namespace DomTools = Ptv::Core::DomTools;
using DomTools::XmlPath;

namespace {

QDomDocument parse(const QString& xml)
{
    QDomDocument document;
    // EXPECT_TRUE marks the test failed but lets it go on, so a caller still gets a document after
    // a parse error. ASSERT_TRUE would not compile in a function that returns a value.
    EXPECT_TRUE(bool(document.setContent(xml)));
    return document;
}

// Tag name and attribute "id" of each element, e.g. "type#2".
QStringList describe(const QList<QDomElement>& elements)
{
    QStringList result;
    for (const QDomElement& element : elements) {
        // An absent id reads as an empty string, so such an element is described by its tag name
        // alone, like "other".
        const QString id = element.attribute(QStringLiteral("id"));
        result.append(id.isEmpty() ? element.tagName() : element.tagName() + QLatin1Char('#') + id);
    }
    return result;
}

QStringList select(const QDomDocument& document, const QString& path)
{
    // The search starts at the document node, above the root element, so a path given here can
    // name the root itself.
    QList<QDomElement> found;
    DomTools::findElements(document, XmlPath(path), found);
    return describe(found);
}

// Holds two type elements at different depths: "a" directly below content/resource, "b" below a
// second content inside folder. That inner content has no id, which tells it from content#1 in the
// results.
const QString PackageXml = QStringLiteral(
    "<package>"
    "<content id='1'>"
    "<resource><type id='a'/></resource>"
    "<folder><content><resource><type id='b'/></resource><resource/></content></folder>"
    "</content>"
    "<other/>"
    "</package>");

} // namespace

TEST(XmlPath, SplitsKeepingEmptyPartsAndPrints)
{
    XmlPath path(QStringLiteral("/a/b"));
    // The leading slash yields an empty first part, so there are three parts and a new path stands
    // on the last one, index 2. The printed text runs up to the current part and has one slash
    // more than the input.
    EXPECT_EQ(path.parts(), (QStringList{QString(), QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(path.index(), 2);
    EXPECT_EQ(path.toString(), QStringLiteral("//a/b"));

    EXPECT_TRUE(path.setIndex(1));
    EXPECT_EQ(path.toString(), QStringLiteral("//a"));
    // An index past the end is refused and also drops the old position: the index becomes -1 and
    // the path prints as nothing.
    EXPECT_FALSE(path.setIndex(3));
    EXPECT_EQ(path.index(), -1);
    EXPECT_TRUE(path.toString().isEmpty());

    EXPECT_EQ(XmlPath("x//y").parts(), (QStringList{QStringLiteral("x"), QString(), QStringLiteral("y")}));
}

TEST(XmlPath, MovesBetweenParts)
{
    XmlPath path("a/*/c");
    // A new path stands on its last part, so first() has to come before any walk forward.
    EXPECT_FALSE(path.hasNext());
    EXPECT_TRUE(path.first());
    EXPECT_TRUE(path.hasNext());
    EXPECT_FALSE(path.isWildcard());
    EXPECT_TRUE(path.next());
    EXPECT_TRUE(path.isWildcard());
    EXPECT_TRUE(path.next());
    EXPECT_FALSE(path.next()); // past the last part
    EXPECT_EQ(path.index(), -1);
    EXPECT_FALSE(path.isWildcard());
    EXPECT_TRUE(path.next()); // wraps round to the first part
    EXPECT_EQ(path.index(), 0);
    // Stepping back from the first part ends at -1, just as stepping past the last one does.
    EXPECT_FALSE(path.previous());
    EXPECT_EQ(path.index(), -1);
}

TEST(XmlPath, BuiltFromADomNode)
{
    const QDomDocument document = parse(PackageXml);
    const QDomElement type = DomTools::getChildElement(
        document.documentElement(), {QStringLiteral("content"), QStringLiteral("resource"), QStringLiteral("type")});
    QString text;
    DomTools::elementPath(type, text);
    // The text names every element from the root down, without a leading slash. The document node
    // is no element and gives an empty text.
    EXPECT_EQ(text, QStringLiteral("package/content/resource/type"));
    EXPECT_EQ(XmlPath(type).parts().size(), 4);

    QString rootText;
    DomTools::elementPath(document, rootText);
    EXPECT_TRUE(rootText.isEmpty());
}

TEST(XmlPath, Matches)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool expected;
    };
    const Case cases[] = {
        {"a/*/d", "a/b/c/d", true},
        {"a/*/d", "a/d", false},
        {"a/*", "a/b/c", true},
        {"", "", true},
        {"a/b", "a/b", true},
        {"a/b", "a/B", false},
        {"a/b", "a/b/c", false},
        {"a/b/c", "a/b", false},
        {"*/c", "a/b/c", true},
        {"a/*/c", "a/*/c", true},
        {"a/*/c/*/e", "a/b/c/x/c/d/e", true},
        {"a/*/c", "a/b/x", false},
    };
    for (const Case& c : cases) {
        // Each pair is tried both ways round, since the wildcard may be on either side.
        EXPECT_EQ(XmlPath(c.a).matches(XmlPath(c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(XmlPath(c.b).matches(XmlPath(c.a)), c.expected) << c.b << " vs " << c.a;
    }

    // Matching works on copies.
    XmlPath path("a/*/d");
    // Index 1 differs from the starting index 2, so a match that moved or reset the position would
    // show.
    path.setIndex(1);
    EXPECT_TRUE(path.matches(XmlPath("a/b/d")));
    EXPECT_EQ(path.index(), 1);
}

TEST(DomToolsFindElements, RootMayBeNamedOrLeftOut)
{
    const QDomDocument document = parse(PackageXml);
    EXPECT_EQ(select(document, QStringLiteral("/package/content")), QStringList{QStringLiteral("content#1")});
    // Leaving out the root gives the same single element; the content nested in folder is not
    // found, as no wildcard leads down to it.
    EXPECT_EQ(select(document, QStringLiteral("/content")), QStringList{QStringLiteral("content#1")});
    EXPECT_EQ(select(document, QStringLiteral("/package")), QStringList{QStringLiteral("package")});
    EXPECT_EQ(select(document, QStringLiteral("package/other")), QStringList{QStringLiteral("other")});
    EXPECT_TRUE(select(document, QStringLiteral("/missing")).isEmpty());
}

TEST(DomToolsFindElements, WildcardFindsNestedMatches)
{
    const QDomDocument document = parse(PackageXml);
    // Nothing stands between content and resource for type#a, yet it is found: in this search the
    // wildcard also spans zero levels, unlike in XmlPath::matches.
    EXPECT_EQ(select(document, QStringLiteral("/package/content/*/resource/type")),
              (QStringList{QStringLiteral("type#a"), QStringLiteral("type#b")}));
}

TEST(DomToolsFindElements, TrailingWildcardCollectsDescendantsPostOrder)
{
    const QDomDocument document = parse(QStringLiteral("<r><s><c1><g/></c1><c2/></s></r>"));
    // A parent follows its children, so g comes before c1; the element s, where the wildcard
    // starts, is not part of the result.
    EXPECT_EQ(select(document, QStringLiteral("/r/s/*")),
              (QStringList{QStringLiteral("g"), QStringLiteral("c1"), QStringLiteral("c2")}));

    QList<QDomElement> found;
    // Started from an element, the path is relative to it: "*" below s gives the same list.
    DomTools::findElements(document.documentElement().firstChildElement(), XmlPath("*"), found);
    EXPECT_EQ(describe(found), (QStringList{QStringLiteral("g"), QStringLiteral("c1"), QStringLiteral("c2")}));
}

TEST(DomToolsFindElements, EmptyPartMatchesEveryChild)
{
    const QDomDocument document = parse(QStringLiteral("<r><a><x/></a><b><x/><y/></b></r>"));
    // The path splits into an empty part, r, an empty part and x. The second empty part accepts
    // both a and b, so the x of each is found and y is left out.
    EXPECT_EQ(select(document, QStringLiteral("/r//x")), (QStringList{QStringLiteral("x"), QStringLiteral("x")}));
}

TEST(DomToolsGetChildElement, WalksNamedChildren)
{
    const QDomDocument document = parse(QStringLiteral("<r><a><b id='1'/><b id='2'/></a><a><b id='3'/></a></r>"));
    const QDomElement root = document.documentElement();
    // The first match is taken at each step: the first a, then its first b, hence id 1 and not 2
    // or 3.
    EXPECT_EQ(DomTools::getChildElement(root, {QStringLiteral("a"), QStringLiteral("b")}).attribute(QStringLiteral("id")),
              QStringLiteral("1"));
    EXPECT_TRUE(DomTools::getChildElement(root, {QStringLiteral("x"), QStringLiteral("b")}).isNull());
    EXPECT_TRUE(DomTools::getChildElement(root, {QStringLiteral("a"), QStringLiteral("x")}).isNull());
    // With no names to follow, the start element itself comes back.
    EXPECT_EQ(DomTools::getChildElement(root, {}), root);
}

TEST(DomToolsStream, ReadValueAttribute)
{
    // The version inside x must be passed over, since only children of the current element count.
    // The n inside the second version shows that the whole element is consumed: otherwise the next
    // start element would be n, not y.
    QXmlStreamReader reader(QStringLiteral("<r><x><version v='9'/></x><version v='3'><n/></version><y/></r>"));
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(DomTools::readValueAttribute(reader, QStringLiteral("version")), QStringLiteral("3"));
    // The reader is left after the version element.
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), QStringLiteral("y"));

    QXmlStreamReader without(QStringLiteral("<r><x v='1'/><y/></r>"));
    ASSERT_TRUE(without.readNextStartElement());
    // A missing element and a missing attribute both give an empty result, so a caller cannot tell
    // them apart by it.
    EXPECT_TRUE(DomTools::readValueAttribute(without, QStringLiteral("version")).isEmpty());

    QXmlStreamReader noValue(QStringLiteral("<r><version/></r>"));
    ASSERT_TRUE(noValue.readNextStartElement());
    EXPECT_TRUE(DomTools::readValueAttribute(noValue, QStringLiteral("version")).isEmpty());
}

TEST(DomToolsStream, FindFirstOfStaysOnTheCurrentLevel)
{
    QXmlStreamReader reader(QStringLiteral("<r><a><c/></a><b/><c/></r>"));
    ASSERT_TRUE(reader.readNextStartElement());
    // Document order decides, not the order of the names: c is listed first, but b is met first.
    ASSERT_TRUE(DomTools::findFirstOf(reader, {QStringLiteral("c"), QStringLiteral("b")}));
    EXPECT_EQ(reader.name(), QStringLiteral("b")); // the nested c is skipped with a
    // The reader stands on the start of b; without the skip the next search would look among the
    // children of b.
    reader.skipCurrentElement();
    EXPECT_TRUE(DomTools::findElement(reader, QStringLiteral("c")));
    reader.skipCurrentElement();
    EXPECT_FALSE(DomTools::findElement(reader, QStringLiteral("c")));
}

TEST(DomToolsStream, IsValidElementName)
{
    EXPECT_TRUE(DomTools::isValidElementName(QStringLiteral("content")));
    // XML names may hold digits, hyphens and dots but not begin with them, so this one passes and
    // "1abc" does not.
    EXPECT_TRUE(DomTools::isValidElementName(QStringLiteral("_a-b.c")));
    EXPECT_FALSE(DomTools::isValidElementName(QStringLiteral("1abc")));
    EXPECT_FALSE(DomTools::isValidElementName(QString()));
    EXPECT_FALSE(DomTools::isValidElementName(QStringLiteral("a b")));
    // Text that reads as a first element followed by more markup is no name.
    EXPECT_FALSE(DomTools::isValidElementName(QStringLiteral("a><b")));
    EXPECT_FALSE(DomTools::isValidElementName(QStringLiteral("a/><b")));
}
