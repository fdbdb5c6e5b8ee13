#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QByteArray>
#include <QDomNode>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <initializer_list>

class QIODevice;
class QXmlStreamReader;

/// Small helpers to find one's way in XML: slash-separated element paths with
/// "*" wildcards, DOM queries over such paths, walks down named child
/// elements and scans of a stream reader's current level.
namespace Ptv::Core::DomTools {

/// Element path split at every "/" (empty parts kept), with a current part.
class XmlPath
{
public:
    XmlPath(const QString& text);
    XmlPath(const char* text);
    /// The path of a node as `elementPath` builds it.
    explicit XmlPath(const QDomNode& node);

    /// "/" and each part up to and including the current one; empty when no
    /// part is current.
    QString toString() const;
    bool first();
    bool next();
    bool previous();
    bool hasNext() const;
    bool setIndex(int i);
    /// Whether the current part is "*".
    bool isWildcard() const;
    /// Whether the two paths match part by part, "*" absorbing one or more
    /// parts of the other side (a trailing "*" anything that remains).
    bool matches(const XmlPath& other) const;

    const QStringList& parts() const { return partList; }
    int index() const { return current; }

private:
    QStringList partList;
    int current = -1;
};

/// Prepends the tag names of the node and its element ancestors to the path,
/// separated by "/" (no leading "/").
void elementPath(const QDomNode& node, QString& path);

/// Appends the elements the path selects below the document; the root may be
/// named in the path or left out.
void findElements(const QDomDocument& document, const XmlPath& path, QList<QDomElement>& result);
/// The same starting from an element instead of the document element.
void findElements(const QDomElement& element, const XmlPath& path, QList<QDomElement>& result);

/// Walks down the first child element of each name in turn; a null element
/// as soon as one is missing.
QDomElement getChildElement(const QDomElement& start, std::initializer_list<QString> names);

/// Value of the attribute "v" of the first element of that name at the
/// reader's current level (skipping the others whole); empty when none.
QString readValueAttribute(QXmlStreamReader& reader, const QString& name);
/// Moves to the first element at the current level whose name is one of the
/// names; false when the level ends first.
bool findFirstOf(QXmlStreamReader& reader, const QStringList& names);
/// `findFirstOf` with one name.
bool findElement(QXmlStreamReader& reader, const QString& name);
/// Whether the text can be used as an XML element name.
bool isValidElementName(const QString& name);
/// Whether every character of the text may stand in an XML 1.0 document: no
/// control character but tab, line feed and carriage return, no U+FFFE or
/// U+FFFF, and every surrogate in a pair. A writer answers failure for other
/// text rather than write something else in its place.
bool isXmlText(QStringView text);

/// The deepest a document read into a DOM may nest its elements: the DOM
/// builds and destroys its nodes through the call stack, one frame per level.
inline constexpr int MaximumDomDepth = 1024;

/// Whether the elements of the XML document nest at most `maximumDepth`
/// deep (a document that is not well formed counts as within: its parse
/// reports that). When it nests deeper, the line and column of the first
/// element past the bound are stored, when asked for.
bool nestsWithin(const QByteArray& xml, int maximumDepth, int* line = nullptr, int* column = nullptr);
bool nestsWithin(const QString& xml, int maximumDepth, int* line = nullptr, int* column = nullptr);
/// The same for the document the device holds from its current position;
/// the position is set back after the scan.
bool nestsWithin(QIODevice* device, int maximumDepth, int* line = nullptr, int* column = nullptr);
/// Reads the XML document into the DOM when it nests at most
/// `MaximumDomDepth` deep and parses; false otherwise, the DOM then empty.
bool setContentWithin(QDomDocument& document, const QByteArray& xml);

} // namespace Ptv::Core::DomTools
