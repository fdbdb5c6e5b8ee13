/*
 * Reads package XML into flat tables, lets updaters edit them and writes them back as UTF-8. Nodes
 * and attributes refer to each other by index, with -1 for none, and node 0 is the document
 * itself. Names are interned as ids, and texts lie in one byte arena, addressed by offset and
 * size. setContent clears the tables and parse fills them through createNode, setAttribute and
 * link; toByteArray runs UpdaterSerializer over them. Element handles carry only the document and
 * an index, and edits raise a revision counter.
 */
#include "mvxdatacontrol/updaters/UpdaterDocument.h"

#include <QBuffer>
#include <QXmlStreamReader>

#include <limits>
#include <stdexcept>
#include <vector>

#include "mvxdatacontrol/updaters/UpdaterDocumentImpl.h"
#include "mvxdatacontrol/updaters/UpdaterElement.h"

namespace Ptv::MVXDataControl {

namespace {

/// Texts beyond this many bytes do not fit the 32-bit offsets of the arena.
constexpr qsizetype maximumArenaSize = std::numeric_limits<qint32>::max() - 1024;

bool updaterIsTextKind(quint8 kind)
{
    return kind == UpdaterDocument::Impl::TextNode || kind == UpdaterDocument::Impl::CDataNode;
}

/// Appends the UTF-8 text with the escapes the DOM writes: '<', '&' and a
/// '>' that follows "]]" always; '"', CR, LF and TAB in attribute values; CR
/// in text.
void updaterAppendEscaped(QByteArray& out, const char* text, qint32 size, bool attributeValue)
{
    qint32 start = 0;
    // Going byte by byte is correct for UTF-8, because the bytes of a multi-byte character are all
    // 0x80 or above and cannot equal one of the characters tested here.
    for (qint32 i = 0; i < size; ++i) {
        const char c = text[i];
        const char* replacement = nullptr;
        switch (c) {
        case '<':
            replacement = "&lt;";
            break;
        case '&':
            replacement = "&amp;";
            break;
        case '>':
            if (i >= 2 && text[i - 1] == ']' && text[i - 2] == ']')
                replacement = "&gt;";
            break;
        case '"':
            if (attributeValue)
                replacement = "&quot;";
            break;
        case '\r':
            // An XML parser turns a raw CR into LF, so it would be lost on the next read. In
            // attribute values a raw LF or TAB would likewise come back as a space.
            replacement = "&#xd;";
            break;
        case '\n':
            if (attributeValue)
                replacement = "&#xa;";
            break;
        case '\t':
            if (attributeValue)
                replacement = "&#x9;";
            break;
        default:
            break;
        }
        // Unchanged stretches are copied in one piece: for "a<b" the "a" goes out, then the
        // replacement, and the final append after the loop adds the "b".
        if (replacement) {
            out.append(text + start, i - start);
            out.append(replacement);
            start = i + 1;
        }
    }
    out.append(text + start, size - start);
}

/// Single quotes unless the text holds one, as the DOM quotes identifiers of
/// the document type.
QString updaterQuoted(const QString& text)
{
    const QChar quote = text.contains(QLatin1Char('\'')) ? QLatin1Char('"') : QLatin1Char('\'');
    return quote + text + quote;
}

/// The data of the XML declaration with any encoding named as UTF-8, the
/// encoding in which the document is written.
QString updaterDeclarationData(const QString& data)
{
    // Matches the single-quoted form that parse builds for the declaration.
    // "encoding='ISO-8859-1'" becomes "encoding='UTF-8'"; a declaration that names no encoding is
    // returned unchanged.
    static const QString marker = QStringLiteral("encoding='");
    const qsizetype at = data.indexOf(marker);
    if (at < 0)
        return data;
    const qsizetype from = at + marker.size();
    const qsizetype to = data.indexOf(QLatin1Char('\''), from);
    if (to < 0)
        return data;
    QString result = data;
    result.replace(from, to - from, QStringLiteral("UTF-8"));
    return result;
}

// Writes the tables of one document as indented XML. It keeps references to the document and the
// output array, so both must outlive it. Line breaks and indentation are left out next to text or
// CDATA siblings, where added blanks would become part of the content.
class UpdaterSerializer
{
public:
    UpdaterSerializer(const UpdaterDocument::Impl& document, int indent, QByteArray& out)
        : d(document)
        , indent(indent < 1 ? 0 : indent)
        , out(out)
    {
    }

    void writeDocument()
    {
        // The document type is not a node, so its place has to be found while writing: after the
        // XML declaration and before the first other top-level node. If there is no such node, it
        // follows the loop.
        bool typeWritten = false;
        for (qint32 child = d.nodes[0].first; child >= 0; child = d.nodes[child].next) {
            const auto& node = d.nodes[child];
            const bool declaration
                = node.kind == UpdaterDocument::Impl::InstructionNode && d.names.at(node.name) == QLatin1String("xml");
            if (!typeWritten && !declaration) {
                writeDocumentType();
                typeWritten = true;
            }
            writeNode(child, 0);
        }
        if (!typeWritten)
            writeDocumentType();
    }

private:
    void writeIndent(int depth) { out.append(qsizetype(depth) * indent, ' '); }

    bool previousIsText(qint32 index) const
    {
        const qint32 previous = d.nodes[index].previous;
        return previous >= 0 && updaterIsTextKind(d.nodes[previous].kind);
    }
    bool nextIsText(qint32 index) const
    {
        const qint32 next = d.nodes[index].next;
        return next >= 0 && updaterIsTextKind(d.nodes[next].kind);
    }

    void writeDocumentType()
    {
        // A document type without a name cannot be written as a valid declaration and is left out.
        if (!d.hasDocumentType || d.documentTypeName.isEmpty())
            return;
        QString text = QStringLiteral("<!DOCTYPE ") + d.documentTypeName;
        if (!d.documentTypePublicId.isEmpty()) {
            text += QStringLiteral(" PUBLIC ") + updaterQuoted(d.documentTypePublicId);
            if (!d.documentTypeSystemId.isEmpty())
                text += QLatin1Char(' ') + updaterQuoted(d.documentTypeSystemId);
        } else if (!d.documentTypeSystemId.isEmpty()) {
            text += QStringLiteral(" SYSTEM ") + updaterQuoted(d.documentTypeSystemId);
        }
        text += QStringLiteral(">\n");
        out.append(text.toUtf8());
    }

    /// Writes the node and everything below it. Elements are entered and
    /// closed through an explicit stack: any depth of nesting is written
    /// without growing the call stack.
    void writeNode(qint32 top, int topDepth)
    {
        struct Open
        {
            qint32 element;
            int depth;
        };
        std::vector<Open> open;
        qint32 index = top;
        int depth = topDepth;
        // For an element a with the empty children b and c, the loop opens a, writes b, moves on
        // to c, finds no further sibling, closes a and returns because it is back at the top.
        // Siblings of the top node are not followed; writeDocument steps through those.
        for (;;) {
            const auto& node = d.nodes[index];
            // The call writes as part of the test. When it returns false the element was empty and
            // is already complete, so the code below treats it as finished.
            if (node.kind == UpdaterDocument::Impl::ElementNode && openElement(index, depth)) {
                open.push_back({index, depth});
                index = node.first;
                ++depth;
                continue;
            }
            if (node.kind != UpdaterDocument::Impl::ElementNode)
                writeLeaf(index, depth);
            // Close the elements whose last child is done, then go on with
            // the next sibling.
            while (index != top && d.nodes[index].next < 0 && !open.empty()) {
                closeElement(open.back().element, open.back().depth);
                index = open.back().element;
                depth = open.back().depth;
                open.pop_back();
            }
            if (index == top)
                return;
            index = d.nodes[index].next;
        }
    }

    void writeLeaf(qint32 index, int depth)
    {
        const auto& node = d.nodes[index];
        const char* text = d.arena.constData() + node.data;
        switch (node.kind) {
        case UpdaterDocument::Impl::TextNode:
            updaterAppendEscaped(out, text, node.size, false);
            break;
        case UpdaterDocument::Impl::CDataNode: {
            out.append("<![CDATA[");
            // The sequence "]]>" would end the section early. It is split over two sections: the
            // first ends after the two brackets and the next begins with the ">".
            const QByteArray value = QByteArray(text, node.size).replace("]]>", "]]]]><![CDATA[>");
            out.append(value);
            out.append("]]>");
            break;
        }
        case UpdaterDocument::Impl::CommentNode:
            if (!previousIsText(index))
                writeIndent(depth);
            out.append("<!--");
            out.append(text, node.size);
            // XML does not allow a comment to end in "--->", so a space separates a final hyphen
            // from the end mark.
            if (node.size > 0 && text[node.size - 1] == '-')
                out.append(' ');
            out.append("-->");
            if (!nextIsText(index))
                out.append('\n');
            break;
        case UpdaterDocument::Impl::InstructionNode:
            out.append("<?");
            out.append(d.utf8Names.at(node.name));
            out.append(' ');
            // Only an "xml" instruction directly below the document is the declaration and has its
            // encoding replaced; other instructions are copied byte for byte.
            if (d.names.at(node.name) == QLatin1String("xml") && node.parent == 0)
                out.append(updaterDeclarationData(d.text(node.data, node.size)).toUtf8());
            else
                out.append(text, node.size);
            out.append("?>\n");
            break;
        case UpdaterDocument::Impl::EntityReferenceNode:
            out.append('&');
            out.append(d.utf8Names.at(node.name));
            out.append(';');
            break;
        default:
            break;
        }
    }

    /// Writes the start tag, or the whole element when it is empty; true
    /// when children follow.
    bool openElement(qint32 index, int depth)
    {
        const auto& node = d.nodes[index];
        if (!previousIsText(index))
            writeIndent(depth);
        out.append('<');
        out.append(d.utf8Names.at(node.name));
        // For an element, the data field is the index of its first attribute, not a text offset as
        // in the leaf nodes.
        for (qint32 a = node.data; a >= 0; a = d.attributes[a].next) {
            const auto& attribute = d.attributes[a];
            out.append(' ');
            out.append(d.utf8Names.at(attribute.name));
            out.append("=\"");
            updaterAppendEscaped(out, d.arena.constData() + attribute.offset, attribute.size, true);
            out.append('"');
        }
        if (node.first < 0) {
            out.append("/>");
            if (!nextIsText(index))
                out.append('\n');
            return false;
        }
        out.append('>');
        if (!updaterIsTextKind(d.nodes[node.first].kind))
            out.append('\n');
        return true;
    }

    void closeElement(qint32 index, int depth)
    {
        const auto& node = d.nodes[index];
        // Only elements with children are put on the stack, so the last child exists here. It
        // decides about the indentation of the end tag, just as the first child decided about the
        // line break after the start tag.
        if (!updaterIsTextKind(d.nodes[node.last].kind))
            writeIndent(depth);
        out.append("</");
        out.append(d.utf8Names.at(node.name));
        out.append('>');
        if (!nextIsText(index))
            out.append('\n');
    }

    const UpdaterDocument::Impl& d;
    const int indent;
    QByteArray& out;
};

} // namespace

// ---------------------------------------------------------------------------
// Storage

UpdaterDocument::Impl::Impl()
{
    // Besides emptying the tables, clear creates the reserved entries, so a new document can be
    // used without parsing anything.
    clear();
}

void UpdaterDocument::Impl::clear()
{
    nodes.clear();
    attributes.clear();
    arena.clear();
    // Id 0 is reserved for the empty name. This lets findName and intern return 0 for "no name",
    // and real names start at 1.
    names = {QString()};
    utf8Names = {QByteArray()};
    nameIds.clear();
    hasDocumentType = false;
    documentTypeName.clear();
    documentTypePublicId.clear();
    documentTypeSystemId.clear();
    deepest = 0;
    // The document node must be the first one appended: parse, the serializer and the searches
    // from the top all rely on its index being 0.
    const qint32 document = nodes.append();
    nodes[document].kind = DocumentNode;
    // Raised, not reset, so a revision number remembered from before the clear does not match the
    // new content.
    ++revision;
}

quint32 UpdaterDocument::Impl::intern(QStringView name)
{
    if (name.isEmpty())
        return 0;
    const QString key = name.toString();
    const auto found = nameIds.constFind(key);
    if (found != nameIds.cend())
        return found.value();
    // The id is the position in both name lists, so the two must grow together and entries must
    // not be removed while nodes or attributes use them.
    const quint32 id = quint32(names.size());
    names.append(key);
    utf8Names.append(key.toUtf8());
    nameIds.insert(key, id);
    return id;
}

// Unlike intern this adds nothing. A name that does not occur gives 0, the same as an empty one,
// so callers that treat them differently must check the text as well.
quint32 UpdaterDocument::Impl::findName(const QString& name) const
{
    return name.isEmpty() ? 0 : nameIds.value(name, 0);
}

bool UpdaterDocument::Impl::nameMatches(qint32 element, quint32 nameId, bool anyName) const
{
    const Node& node = nodes[element];
    return node.kind == ElementNode && (anyName || node.name == nameId);
}

qint32 UpdaterDocument::Impl::findElement(qint32 start, bool forward, const QString& name) const
{
    const quint32 id = findName(name);
    // A name that was never interned cannot belong to any element, so the sibling walk is skipped.
    // An empty name, in contrast, matches every element.
    if (!name.isEmpty() && id == 0)
        return -1;
    for (qint32 node = start; node >= 0; node = forward ? nodes[node].next : nodes[node].previous) {
        if (nameMatches(node, id, name.isEmpty()))
            return node;
    }
    return -1;
}

// Appends the text to the arena and returns where it starts. Nothing is reused: a replaced value
// leaves its old bytes behind until the next clear.
qint32 UpdaterDocument::Impl::store(QStringView text, qint32* size)
{
    const qsizetype offset = arena.size();
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII text takes one byte per character, which allows a direct copy without a temporary
    // UTF-8 array.
    if (ascii) {
        arena.resize(offset + text.size());
        char* out = arena.data() + offset;
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = char(text[i].unicode());
    } else {
        arena.append(text.toUtf8());
    }
    // Offset and size are stored as 32-bit integers; the limit guarantees that both conversions
    // below keep their value.
    if (arena.size() > maximumArenaSize)
        throw std::length_error("Package text too large to update");
    *size = qint32(arena.size() - offset);
    return qint32(offset);
}

QString UpdaterDocument::Impl::text(qint32 offset, qint32 size) const
{
    return QString::fromUtf8(arena.constData() + offset, size);
}

qint32 UpdaterDocument::Impl::createNode(Kind kind, quint32 name)
{
    const qint32 index = nodes.append();
    Node& node = nodes[index];
    node.kind = kind;
    node.name = name;
    return index;
}

// Adds the child at the end when the reference is negative, otherwise in front of the reference:
// with children 4 and 6, linking 5 with reference 6 gives 4, 5, 6. The old links of the child are
// overwritten, so it must be unlinked first, and the reference must already be a child of this
// parent.
void UpdaterDocument::Impl::link(qint32 parent, qint32 child, qint32 reference)
{
    Node& node = nodes[child];
    Node& owner = nodes[parent];
    node.parent = parent;
    if (reference < 0) {
        node.previous = owner.last;
        node.next = -1;
        if (owner.last >= 0)
            nodes[owner.last].next = child;
        else
            owner.first = child;
        owner.last = child;
    } else {
        Node& after = nodes[reference];
        node.next = reference;
        node.previous = after.previous;
        if (after.previous >= 0)
            nodes[after.previous].next = child;
        else
            owner.first = child;
        after.previous = child;
    }
    ++revision;
}

void UpdaterDocument::Impl::unlink(qint32 child)
{
    Node& node = nodes[child];
    // A node without a parent is left as it is, and the revision does not change.
    if (node.parent < 0)
        return;
    Node& owner = nodes[node.parent];
    if (node.previous >= 0)
        nodes[node.previous].next = node.next;
    else
        owner.first = node.next;
    if (node.next >= 0)
        nodes[node.next].previous = node.previous;
    else
        owner.last = node.previous;
    // Only the links to the parent and siblings are cut. The node keeps its record and its own
    // children, so the whole branch can be linked in elsewhere under the same index.
    node.parent = node.previous = node.next = -1;
    ++revision;
}

bool UpdaterDocument::Impl::isAncestorOrSelf(qint32 ancestor, qint32 node) const
{
    // The walk starts at the node itself, so a node counts as its own ancestor. It ends at the
    // document or at the top of an unlinked branch, whose parent is -1.
    for (qint32 current = node; current >= 0; current = nodes[current].parent) {
        if (current == ancestor)
            return true;
    }
    return false;
}

// The index must be that of an element: in other nodes the data field is an offset into the arena,
// and following it as an attribute chain would read unrelated records.
qint32 UpdaterDocument::Impl::findAttribute(qint32 element, quint32 name) const
{
    if (name == 0)
        return -1;
    for (qint32 a = nodes[element].data; a >= 0; a = attributes[a].next) {
        if (attributes[a].name == name)
            return a;
    }
    return -1;
}

void UpdaterDocument::Impl::setAttribute(qint32 element, quint32 name, QStringView value)
{
    qint32 index = findAttribute(element, name);
    if (index < 0) {
        index = attributes.append();
        attributes[index].name = name;
        // Points at the link field to fill, first the one in the element, then the one in each
        // attribute, so an empty chain needs no special case. It is taken after the append above,
        // which may move attribute records. New attributes go to the end and are written in the
        // order they were added.
        qint32* link = &nodes[element].data;
        while (*link >= 0)
            link = &attributes[*link].next;
        *link = index;
    }
    qint32 size = 0;
    const qint32 offset = store(value, &size);
    // An existing attribute keeps its record and its place in the chain; only the text it refers
    // to changes.
    attributes[index].offset = offset;
    attributes[index].size = size;
    ++revision;
}

// Lists the matching elements below the root in document order; the root itself is not tested. An
// empty or unknown name arrives as 0 and gives an empty result.
void UpdaterDocument::Impl::collectElements(qint32 root, quint32 nameId, QList<qint32>& result) const
{
    if (nameId == 0)
        return;
    // Pre-order walk over the links, without recursion.
    qint32 current = nodes[root].first;
    while (current >= 0) {
        const Node& node = nodes[current];
        if (node.kind == ElementNode && node.name == nameId)
            result.append(current);
        if (node.first >= 0) {
            current = node.first;
            continue;
        }
        // Climbs from a finished branch to the nearest node that has a next sibling. Stopping at
        // the root keeps the walk from running on into the root's own siblings.
        while (current >= 0 && current != root && nodes[current].next < 0)
            current = nodes[current].parent;
        if (current < 0 || current == root)
            break;
        current = nodes[current].next;
    }
}

bool UpdaterDocument::Impl::parse(QXmlStreamReader& reader, ParseError* error)
{
    // Names stay as written, prefix included, and namespace declarations arrive as ordinary
    // attributes, so both are written back unchanged.
    reader.setNamespaceProcessing(false);
    qint32 current = 0;
    int depth = 0;
    // Creates a leaf with its text and adds it as the last child of the element that is open at
    // the moment, or of the document when none is.
    auto appendText = [this, &current](Kind kind, quint32 name, QStringView text) {
        const qint32 node = createNode(kind, name);
        qint32 size = 0;
        nodes[node].data = store(text, &size);
        nodes[node].size = size;
        link(current, node, -1);
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty()) {
                // The declaration is rebuilt from its parts and kept as an "xml" instruction. The
                // single quotes around the encoding matter, because updaterDeclarationData
                // searches for exactly that form.
                QString data = QStringLiteral("version='") + reader.documentVersion().toString() + QLatin1Char('\'');
                if (!reader.documentEncoding().isEmpty())
                    data += QStringLiteral(" encoding='") + reader.documentEncoding().toString() + QLatin1Char('\'');
                if (reader.isStandaloneDocument())
                    data += QStringLiteral(" standalone='yes'");
                appendText(InstructionNode, intern(u"xml"), data);
            }
            break;
        case QXmlStreamReader::DTD:
            hasDocumentType = true;
            documentTypeName = reader.dtdName().toString();
            documentTypePublicId = reader.dtdPublicId().toString();
            documentTypeSystemId = reader.dtdSystemId().toString();
            break;
        case QXmlStreamReader::StartElement: {
            // The outermost element counts as depth 1, so an element nested directly in it makes
            // the deepest value 2.
            deepest = std::max(deepest, ++depth);
            const qint32 element = createNode(ElementNode, intern(reader.qualifiedName()));
            const QXmlStreamAttributes list = reader.attributes();
            for (const QXmlStreamAttribute& attribute : list)
                setAttribute(element, intern(attribute.qualifiedName()), attribute.value());
            link(current, element, -1);
            current = element;
            break;
        }
        case QXmlStreamReader::EndElement:
            // Leaving the outermost element leads back to index 0, so comments or instructions
            // that follow it are added to the document itself.
            current = nodes[current].parent;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Blank text between elements is dropped, as the DOM drops it.
            if (reader.isWhitespace() && !reader.isCDATA())
                break;
            // A blank CDATA section passes the test above and is kept, unlike blank plain text.
            appendText(reader.isCDATA() ? CDataNode : TextNode, 0, reader.text());
            break;
        case QXmlStreamReader::Comment:
            appendText(CommentNode, 0, reader.text());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            appendText(InstructionNode, intern(reader.processingInstructionTarget()),
                       reader.processingInstructionData());
            break;
        case QXmlStreamReader::EntityReference:
            appendText(EntityReferenceNode, intern(reader.name()), QStringView());
            break;
        default:
            break;
        }
    }
    // The error is known only after nodes have already been added, so the partial tree is
    // discarded. The caller gets false and an empty but usable document.
    if (reader.hasError()) {
        if (error) {
            error->message = reader.errorString();
            error->line = int(reader.lineNumber());
            error->column = int(reader.columnNumber());
        }
        clear();
        return false;
    }
    return true;
}

QByteArray UpdaterDocument::Impl::serialize(int indent) const
{
    QByteArray out;
    // Somewhat more than the stored texts: the markup around them.
    out.reserve(arena.size() + qsizetype(nodes.size()) * 24);
    UpdaterSerializer(*this, indent, out).writeDocument();
    return out;
}

// ---------------------------------------------------------------------------
// Document

UpdaterDocument::UpdaterDocument()
    : d(std::make_unique<Impl>())
{
}

UpdaterDocument::~UpdaterDocument() = default;

bool UpdaterDocument::setContent(const QByteArray& bytes, ParseError* error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return setContent(&buffer, error);
}

bool UpdaterDocument::setContent(QIODevice* device, ParseError* error)
{
    // The old content is gone even if the new one fails to parse. Element handles obtained earlier
    // hold indexes into the former tables and must not be used any more.
    d->clear();
    QXmlStreamReader reader(device);
    return d->parse(reader, error);
}

QByteArray UpdaterDocument::toByteArray(int indent) const
{
    return d->serialize(indent);
}

UpdaterElement UpdaterDocument::documentElement() const
{
    return firstChildElement();
}

UpdaterElement UpdaterDocument::firstChildElement(const QString& name) const
{
    // A handle takes a mutable document pointer, hence the cast in this const method. The search
    // covers only the top level, starting from the document's first child.
    return UpdaterElement(const_cast<UpdaterDocument*>(this), d->findElement(d->nodes[0].first, true, name));
}

UpdaterElement UpdaterDocument::createElement(const QString& name)
{
    // The element is in the tables but has no parent yet; it shows up in searches and in the
    // output only once it has been linked into the tree.
    return UpdaterElement(this, d->createNode(Impl::ElementNode, d->intern(name)));
}

QList<UpdaterElement> UpdaterDocument::elementsByTagName(const QString& name) const
{
    // The indexes are gathered completely before any handle is made, so the returned list is a
    // snapshot that later edits of the tree do not extend or shorten.
    QList<qint32> found;
    d->collectElements(0, d->findName(name), found);
    QList<UpdaterElement> result;
    result.reserve(found.size());
    for (const qint32 index : std::as_const(found))
        result.append(UpdaterElement(const_cast<UpdaterDocument*>(this), index));
    return result;
}

int UpdaterDocument::rewriteAttributeValues(const UpdaterElement& root, const AttributeRewrite& rewrite)
{
    // An index has meaning only within its own document, so a handle of another document is
    // refused and counts as nothing rewritten.
    if (root.isNull() || root.document() != this)
        return 0;
    const qint32 top = root.m_index;
    int rewritten = 0;
    // Shared by all the calls and not emptied in between: the callback must set it whenever it
    // returns true, or the text of an earlier call would be stored.
    QString replacement;
    // Pre-order walk from the root itself, without recursion.
    qint32 current = top;
    while (current >= 0) {
        if (d->nodes[current].kind == Impl::ElementNode) {
            for (qint32 a = d->nodes[current].data; a >= 0; a = d->attributes[a].next) {
                const Impl::Attribute attribute = d->attributes[a];
                // The callback gets a decoded copy, so storing the replacement in the arena cannot
                // disturb the text it was given. On false the attribute keeps its old text and the
                // revision stays the same.
                if (rewrite(d->text(attribute.offset, attribute.size), replacement)) {
                    qint32 size = 0;
                    const qint32 offset = d->store(replacement, &size);
                    d->attributes[a].offset = offset;
                    d->attributes[a].size = size;
                    ++d->revision;
                    ++rewritten;
                }
            }
        }
        if (d->nodes[current].first >= 0) {
            current = d->nodes[current].first;
            continue;
        }
        // The same climb as in collectElements, except that the walk began at the top node itself,
        // whose own attributes are therefore included.
        while (current >= 0 && current != top && d->nodes[current].next < 0)
            current = d->nodes[current].parent;
        if (current < 0 || current == top)
            break;
        current = d->nodes[current].next;
    }
    return rewritten;
}

quint64 UpdaterDocument::revision() const
{
    // Two equal values, read at different times, mean that no link, attribute or content change
    // went through this document in between.
    return d->revision;
}

int UpdaterDocument::parsedDepth() const
{
    // Measured while parsing and not updated by later edits. It is 0 for a new document and after
    // a failed parse, since clear resets it.
    return d->deepest;
}

} // namespace Ptv::MVXDataControl
