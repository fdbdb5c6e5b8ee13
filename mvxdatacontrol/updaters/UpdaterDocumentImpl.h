#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

#include "mvxdatacontrol/updaters/UpdaterDocument.h"

class QXmlStreamReader;

namespace Ptv::MVXDataControl {

/// The storage of an `UpdaterDocument`: nodes and attributes in chunked
/// arrays addressed by index (no reallocation while a large file is read),
/// every text in one UTF-8 arena, element names interned once.
class UpdaterDocument::Impl
{
public:
    enum Kind : quint8 {
        DocumentNode,
        ElementNode,
        TextNode,
        CDataNode,
        CommentNode,
        InstructionNode,
        EntityReferenceNode,
    };

    struct Node
    {
        qint32 parent = -1;
        qint32 first = -1;
        qint32 last = -1;
        qint32 previous = -1;
        qint32 next = -1;
        /// Interned name: element name, instruction target, entity name.
        quint32 name = 0;
        /// Elements: first attribute (-1 for none). Other kinds: offset of
        /// their text in the arena.
        qint32 data = -1;
        /// Text length in bytes (not used by elements).
        qint32 size = 0;
        quint8 kind = ElementNode;
    };

    struct Attribute
    {
        quint32 name = 0;
        qint32 next = -1;
        qint32 offset = 0;
        qint32 size = 0;
    };

    /// Fixed-size chunks: appending never moves what is stored.
    template <typename T>
    class Chunks
    {
    public:
        T& operator[](qint32 index) { return chunks[std::size_t(index) >> Shift][index & Mask]; }
        const T& operator[](qint32 index) const { return chunks[std::size_t(index) >> Shift][index & Mask]; }
        qint32 size() const { return count; }
        qint32 append()
        {
            if (std::size_t(count) >> Shift == chunks.size())
                chunks.push_back(std::make_unique<T[]>(std::size_t(1) << Shift));
            (*this)[count] = T();
            return count++;
        }
        void clear()
        {
            chunks.clear();
            count = 0;
        }

    private:
        static constexpr int Shift = 14;
        static constexpr qint32 Mask = (1 << Shift) - 1;
        std::vector<std::unique_ptr<T[]>> chunks;
        qint32 count = 0;
    };

    Impl();

    /// Empties the document, keeping only the document node 0.
    void clear();
    bool parse(QXmlStreamReader& reader, ParseError* error);
    QByteArray serialize(int indent) const;

    /// The id of the name, interning it; 0 is the empty name.
    quint32 intern(QStringView name);
    /// The id of the name when it is interned, 0 otherwise.
    quint32 findName(const QString& name) const;
    /// Whether the element has this name (an empty name matches any).
    bool nameMatches(qint32 element, quint32 nameId, bool anyName) const;
    /// The first element with this name (an empty name matches any) among
    /// `start` and the nodes after it (`forward`) or before it; -1 when none.
    qint32 findElement(qint32 start, bool forward, const QString& name) const;

    /// Stores the text in the arena and answers its offset.
    qint32 store(QStringView text, qint32* size);
    QString text(qint32 offset, qint32 size) const;

    qint32 createNode(Kind kind, quint32 name);
    /// Links a detached node as the last child or before `reference`.
    void link(qint32 parent, qint32 child, qint32 reference);
    void unlink(qint32 child);
    bool isAncestorOrSelf(qint32 ancestor, qint32 node) const;

    qint32 findAttribute(qint32 element, quint32 name) const;
    void setAttribute(qint32 element, quint32 name, QStringView value);

    void collectElements(qint32 root, quint32 nameId, QList<qint32>& result) const;

    Chunks<Node> nodes;
    Chunks<Attribute> attributes;
    QByteArray arena;
    QList<QString> names;
    QList<QByteArray> utf8Names;
    QHash<QString, quint32> nameIds;
    /// The document type (`<!DOCTYPE ...>`), written after the XML
    /// declaration as the DOM writes it.
    bool hasDocumentType = false;
    QString documentTypeName;
    QString documentTypePublicId;
    QString documentTypeSystemId;
    quint64 revision = 0;
    /// The deepest nesting of elements met by the last parse.
    int deepest = 0;
};

} // namespace Ptv::MVXDataControl
