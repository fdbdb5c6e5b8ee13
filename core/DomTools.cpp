/*
 * Navigates XML in three ways: element paths matched against each other or run over a DOM, walks
 * along a stream reader's current level, and checks on text and nesting before XML is parsed or
 * written. A path is split once into parts, and both the recursive selection and the recursive
 * matching work on that list by index. The current part of a path serves only stepping and
 * printing, so selection and matching ignore it. The stream helpers share the caller's reader, so
 * where one leaves it decides what the next one sees.
 */
#include "core/DomTools.h"

#include <QDomNodeList>
#include <QIODevice>
#include <QXmlStreamReader>

namespace Ptv::Core::DomTools {

namespace {

// Only a part equal to this whole text is a wildcard; "a*" is an ordinary name.
const QString Wildcard = QStringLiteral("*");

// Counts open elements token by token without recursion, so very deep input costs no call stack.
// The root has depth 1: with a maximum of 1, <a><b/></a> fails at b. A parse error also ends the
// loop and yields true, and line and column are written only on failure.
bool readerNestsWithin(QXmlStreamReader& reader, int maximumDepth, int* line, int* column)
{
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > maximumDepth) {
                if (line)
                    *line = int(reader.lineNumber());
                if (column)
                    *column = int(reader.columnNumber());
                return false;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // An empty element such as <b/> yields a start and an end token, so siblings do not
            // add up.
            --depth;
        }
    }
    return true;
}

// Descendants of the element, each element's own descendants before it.
void appendDescendantsPostOrder(const QDomElement& element, QList<QDomElement>& result)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        appendDescendantsPostOrder(child, result);
        result.append(child);
    }
}

// Consumes one part per call, or two for a wildcard and the name after it, and appends the element
// reached once no part is left.
void selectStep(const QDomElement& element, const QStringList& parts, qsizetype depth, QList<QDomElement>& result)
{
    if (depth >= parts.size()) {
        result.append(element);
        return;
    }
    const QString& part = parts.at(depth);
    if (part != Wildcard) {
        // An empty name matches every child element.
        for (QDomElement child = element.firstChildElement(part); !child.isNull();
             child = child.nextSiblingElement(part))
            selectStep(child, parts, depth + 1, result);
        return;
    }
    if (depth + 1 < parts.size()) {
        const QDomNodeList found = element.elementsByTagName(parts.at(depth + 1));
        for (int i = 0; i < found.count(); ++i)
            selectStep(found.item(i).toElement(), parts, depth + 2, result);
        return;
    }
    appendDescendantsPostOrder(element, result);
}

// Both indexes must be in range on entry; each recursive call is made only after checking that a
// further part exists on both sides.
bool matchFrom(const QStringList& a, qsizetype i, const QStringList& b, qsizetype j)
{
    const bool wildA = a.at(i) == Wildcard;
    const bool wildB = b.at(j) == Wildcard;
    const bool lastA = i == a.size() - 1;
    const bool lastB = j == b.size() - 1;

    // Two names or two wildcards pair off one to one, and both lists must then end together.
    if (wildA == wildB) {
        if (a.at(i) != b.at(j))
            return false;
        if (lastA || lastB)
            return lastA && lastB;
        return matchFrom(a, i + 1, b, j + 1);
    }

    // Exactly one side is at a wildcard.
    const QStringList& wildSide = wildA ? a : b;
    const QStringList& otherSide = wildA ? b : a;
    const qsizetype wildIndex = wildA ? i : j;
    const qsizetype otherIndex = wildA ? j : i;
    if (wildIndex == wildSide.size() - 1)
        return true;
    for (qsizetype skip = 1; otherIndex + skip < otherSide.size(); ++skip) {
        const bool rest = wildA ? matchFrom(a, wildIndex + 1, b, otherIndex + skip)
                                : matchFrom(a, otherIndex + skip, b, wildIndex + 1);
        if (rest)
            return true;
    }
    return false;
}

} // namespace

// The last part starts as the current one, so toString() first gives every part. partList is
// declared before current and so is already filled when its size is read.
XmlPath::XmlPath(const QString& text)
    : partList(text.split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive))
    , current(int(partList.size()) - 1)
{
}

XmlPath::XmlPath(const char* text)
    : XmlPath(QString::fromUtf8(text))
{
}

XmlPath::XmlPath(const QDomNode& node)
    : XmlPath([&node] {
        QString text;
        elementPath(node, text);
        return text;
    }())
{
}

QString XmlPath::toString() const
{
    QString text;
    for (int i = 0; i <= current && i < partList.size(); ++i) {
        text += QLatin1Char('/');
        text += partList.at(i);
    }
    return text;
}

bool XmlPath::first()
{
    return setIndex(0);
}

bool XmlPath::next()
{
    return setIndex(current + 1);
}

bool XmlPath::previous()
{
    return setIndex(current - 1);
}

bool XmlPath::hasNext() const
{
    return current >= 0 && current < partList.size() - 1;
}

// An index out of range clears the position instead of keeping the old one. With three parts,
// next() from index 2 gives false and -1, and another next() starts again at 0; hasNext() is false
// at -1.
bool XmlPath::setIndex(int i)
{
    if (i >= 0 && i < partList.size()) {
        current = i;
        return true;
    }
    current = -1;
    return false;
}

bool XmlPath::isWildcard() const
{
    return current >= 0 && current < partList.size() && partList.at(current) == Wildcard;
}

bool XmlPath::matches(const XmlPath& other) const
{
    // matchFrom reads index 0 of both lists at once, so empty lists are settled here.
    if (partList.isEmpty() || other.partList.isEmpty())
        return partList.isEmpty() && other.partList.isEmpty();
    return matchFrom(partList, 0, other.partList, 0);
}

void elementPath(const QDomNode& node, QString& path)
{
    // Climbs from the node to the root, growing the text at its front: "c", "b/c", "a/b/c". Text
    // already in path stays as the tail.
    for (QDomNode current = node; !current.isNull(); current = current.parentNode()) {
        if (!current.isElement())
            continue;
        if (!path.isEmpty())
            path.prepend(QLatin1Char('/'));
        path.prepend(current.toElement().tagName());
    }
}

void findElements(const QDomDocument& document, const XmlPath& path, QList<QDomElement>& result)
{
    findElements(document.documentElement(), path, result);
}

void findElements(const QDomElement& element, const XmlPath& path, QList<QDomElement>& result)
{
    if (element.isNull())
        return;
    const QStringList& parts = path.parts();
    // Skips the empty part a leading "/" produces, then the root's own name if given. With root r,
    // both "/r/a" and "a" therefore select the children a of r.
    qsizetype depth = !parts.isEmpty() && parts.first().isEmpty() ? 1 : 0;
    if (depth < parts.size() && element.tagName() == parts.at(depth))
        ++depth;
    selectStep(element, parts, depth, result);
}

// Never backtracks: if the first a has no b, the result is null even when a second a has one. With
// no names, the start element itself comes back.
QDomElement getChildElement(const QDomElement& start, std::initializer_list<QString> names)
{
    QDomElement element = start;
    for (const QString& name : names) {
        element = element.firstChildElement(name);
        if (element.isNull())
            return {};
    }
    return element;
}

QString readValueAttribute(QXmlStreamReader& reader, const QString& name)
{
    while (reader.readNextStartElement()) {
        if (reader.name() == name) {
            const QString value = reader.attributes().value(QStringLiteral("v")).toString();
            // The value is copied out first because this moves the reader to the element's end,
            // from where a further call continues with the next sibling.
            reader.skipCurrentElement();
            return value;
        }
        reader.skipCurrentElement();
    }
    return {};
}

// On success the reader stands on the start of the element found. The caller must read or skip
// that element before searching on, or the next call looks among its children.
bool findFirstOf(QXmlStreamReader& reader, const QStringList& names)
{
    while (reader.readNextStartElement()) {
        if (names.contains(reader.name().toString()))
            return true;
        reader.skipCurrentElement();
    }
    return false;
}

bool findElement(QXmlStreamReader& reader, const QString& name)
{
    return findFirstOf(reader, QStringList{name});
}

bool isValidElementName(const QString& name)
{
    // The parser itself judges the name, set inside an empty element.
    QXmlStreamReader reader(QLatin1Char('<') + name + QStringLiteral("/>"));
    // The element read must be the whole name: text such as "a><b" would
    // otherwise pass on the strength of its first element.
    return reader.readNextStartElement() && reader.qualifiedName() == name;
}

bool isXmlText(QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x20) {
            if (unit != u'\t' && unit != u'\n' && unit != u'\r')
                return false;
        } else if (unit >= 0xFFFE) {
            // A single 16-bit unit this high can only be U+FFFE or U+FFFF.
            return false;
        } else if (QChar::isHighSurrogate(unit)) {
            if (i + 1 >= size || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            // Steps over the low half, which would otherwise be rejected as unpaired on the next
            // turn.
            ++i;
        } else if (QChar::isLowSurrogate(unit)) {
            return false;
        }
    }
    return true;
}

bool setContentWithin(QDomDocument& document, const QByteArray& xml)
{
    // The depth scan must come first, since building the DOM is what uses the stack. Malformed XML
    // passes the scan and is refused by setContent.
    if (!nestsWithin(xml, MaximumDomDepth) || !document.setContent(xml)) {
        document.clear();
        return false;
    }
    return true;
}

bool nestsWithin(const QByteArray& xml, int maximumDepth, int* line, int* column)
{
    QXmlStreamReader reader(xml);
    return readerNestsWithin(reader, maximumDepth, line, column);
}

bool nestsWithin(const QString& xml, int maximumDepth, int* line, int* column)
{
    QXmlStreamReader reader(xml);
    return readerNestsWithin(reader, maximumDepth, line, column);
}

bool nestsWithin(QIODevice* device, int maximumDepth, int* line, int* column)
{
    if (!device)
        return true;
    // The reader takes data from the device as it scans, so the start is kept for the caller to
    // parse the same document afterwards.
    const qint64 start = device->pos();
    QXmlStreamReader reader(device);
    const bool within = readerNestsWithin(reader, maximumDepth, line, column);
    device->seek(start);
    return within;
}

} // namespace Ptv::Core::DomTools
