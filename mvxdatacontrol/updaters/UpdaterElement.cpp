/*
 * Gives value-like handles onto tree nodes: a handle holds only a document pointer and a node
 * index, so copies of it act on the same node. Methods first turn away a null handle, then work
 * directly on the document's shared storage, following the parent, child and sibling indices kept
 * there. Edits relink nodes or attach new records instead of freeing old ones, so indices held by
 * other handles keep their meaning. The document is not owned here and has to outlive the handles.
 */
#include "mvxdatacontrol/updaters/UpdaterElement.h"

#include "mvxdatacontrol/updaters/UpdaterDocument.h"
#include "mvxdatacontrol/updaters/UpdaterDocumentImpl.h"

namespace Ptv::MVXDataControl {

using UpdaterImpl = UpdaterDocument::Impl;

// A negative index gives a null handle with no document, which lets callers pass the -1 of a
// failed search straight in.
UpdaterElement::UpdaterElement(UpdaterDocument* document, qint32 index)
    : m_document(index >= 0 ? document : nullptr)
    , m_index(index >= 0 ? index : -1)
{
}

QString UpdaterElement::tagName() const
{
    if (isNull())
        return {};
    const UpdaterImpl& d = *m_document->d;
    return d.names.at(d.nodes[m_index].name);
}

void UpdaterElement::setTagName(const QString& name)
{
    if (isNull() || name.isEmpty())
        return;
    UpdaterImpl& d = *m_document->d;
    d.nodes[m_index].name = d.intern(name);
    // The revision grows even when the new name equals the old one.
    ++d.revision;
}

bool UpdaterElement::hasAttribute(const QString& name) const
{
    if (isNull())
        return false;
    const UpdaterImpl& d = *m_document->d;
    // Looking the name up without interning it keeps a mere query from growing the name table.
    return d.findAttribute(m_index, d.findName(name)) >= 0;
}

QString UpdaterElement::attribute(const QString& name, const QString& defaultValue) const
{
    if (isNull())
        return defaultValue;
    const UpdaterImpl& d = *m_document->d;
    const qint32 index = d.findAttribute(m_index, d.findName(name));
    // The default stands in only for a missing attribute; one that is present with an empty value
    // yields the empty string.
    if (index < 0)
        return defaultValue;
    return d.text(d.attributes[index].offset, d.attributes[index].size);
}

void UpdaterElement::setAttribute(const QString& name, const QString& value)
{
    if (isNull() || name.isEmpty())
        return;
    UpdaterImpl& d = *m_document->d;
    d.setAttribute(m_index, d.intern(name), value);
}

UpdaterElement UpdaterElement::parentElement() const
{
    if (isNull())
        return {};
    const UpdaterImpl& d = *m_document->d;
    const qint32 parent = d.nodes[m_index].parent;
    // A top-level element has the document node as its parent, so it answers null here just as a
    // detached element does.
    if (parent < 0 || d.nodes[parent].kind != UpdaterImpl::ElementNode)
        return {};
    return UpdaterElement(m_document, parent);
}

bool UpdaterElement::isAttached() const
{
    // Node 0 is the document node, so an element is attached when its chain of parents leads up to
    // it.
    return !isNull() && m_document->d->isAncestorOrSelf(0, m_index);
}

UpdaterElement UpdaterElement::firstChildElement(const QString& name) const
{
    if (isNull())
        return {};
    const UpdaterImpl& d = *m_document->d;
    return UpdaterElement(m_document, d.findElement(d.nodes[m_index].first, true, name));
}

UpdaterElement UpdaterElement::lastChildElement(const QString& name) const
{
    if (isNull())
        return {};
    const UpdaterImpl& d = *m_document->d;
    return UpdaterElement(m_document, d.findElement(d.nodes[m_index].last, false, name));
}

UpdaterElement UpdaterElement::nextSiblingElement(const QString& name) const
{
    if (isNull())
        return {};
    const UpdaterImpl& d = *m_document->d;
    // The search starts at the neighbour, so this element is never its own result.
    return UpdaterElement(m_document, d.findElement(d.nodes[m_index].next, true, name));
}

UpdaterElement UpdaterElement::previousSiblingElement(const QString& name) const
{
    if (isNull())
        return {};
    const UpdaterImpl& d = *m_document->d;
    return UpdaterElement(m_document, d.findElement(d.nodes[m_index].previous, false, name));
}

// Counts nodes of every kind by walking the sibling chain: a text, a comment and two elements make
// 4.
int UpdaterElement::childNodeCount() const
{
    if (isNull())
        return 0;
    const UpdaterImpl& d = *m_document->d;
    int count = 0;
    for (qint32 child = d.nodes[m_index].first; child >= 0; child = d.nodes[child].next)
        ++count;
    return count;
}

QList<UpdaterElement> UpdaterElement::childElements(const QString& name) const
{
    QList<UpdaterElement> result;
    for (UpdaterElement child = firstChildElement(name); !child.isNull(); child = child.nextSiblingElement(name))
        result.append(child);
    return result;
}

QList<UpdaterElement> UpdaterElement::elementsByTagName(const QString& name) const
{
    QList<UpdaterElement> result;
    if (isNull())
        return result;
    const UpdaterImpl& d = *m_document->d;
    QList<qint32> found;
    d.collectElements(m_index, d.findName(name), found);
    result.reserve(found.size());
    for (const qint32 index : std::as_const(found))
        result.append(UpdaterElement(m_document, index));
    return result;
}

UpdaterElement UpdaterElement::appendChild(const UpdaterElement& child)
{
    return insertBefore(child, UpdaterElement());
}

UpdaterElement UpdaterElement::insertBefore(const UpdaterElement& child, const UpdaterElement& reference)
{
    // A null child has no document, so the comparison turns it away too.
    if (isNull() || child.m_document != m_document)
        return {};
    UpdaterImpl& d = *m_document->d;
    // Placing an element inside itself or its own descendant would close a loop in the parent
    // links.
    if (d.isAncestorOrSelf(child.m_index, m_index))
        return {};
    if (!reference.isNull()) {
        if (reference.m_document != m_document || d.nodes[reference.m_index].parent != m_index)
            return {};
        // Once unlinked, the child could no longer mark the position, so inserting it before
        // itself leaves the tree as it is.
        if (reference == child)
            return child;
    }
    // Unlinking first makes this a move for a child already placed: with children a, b, c,
    // inserting c before a gives c, a, b. New elements pass through here as well, so `unlink` has
    // to accept a node without a parent.
    d.unlink(child.m_index);
    d.link(m_index, child.m_index, reference.isNull() ? -1 : reference.m_index);
    return child;
}

bool UpdaterElement::removeChild(const UpdaterElement& child)
{
    if (isNull() || child.m_document != m_document)
        return false;
    UpdaterImpl& d = *m_document->d;
    if (d.nodes[child.m_index].parent != m_index)
        return false;
    // Only the links go; the handle stays usable and the element can be inserted again.
    d.unlink(child.m_index);
    return true;
}

QList<QString> UpdaterElement::attributeNames() const
{
    QList<QString> names;
    if (isNull())
        return names;
    const UpdaterImpl& d = *m_document->d;
    for (qint32 a = d.nodes[m_index].data; a >= 0; a = d.attributes[a].next)
        names.append(d.names.at(qsizetype(d.attributes[a].name)));
    return names;
}

UpdaterElement UpdaterElement::cloneNode() const
{
    if (isNull())
        return {};
    UpdaterImpl& d = *m_document->d;
    // Copies one node and its attributes; texts stay where they are in the
    // arena, which is never overwritten.
    const auto copyNode = [&d](qint32 source) {
        const UpdaterImpl::Node original = d.nodes[source];
        const qint32 copy = d.createNode(UpdaterImpl::Kind(original.kind), original.name);
        // For these kinds `data` is an arena offset, not an attribute index, so copying offset and
        // length shares the text.
        if (original.kind != UpdaterImpl::ElementNode) {
            d.nodes[copy].data = original.data;
            d.nodes[copy].size = original.size;
            return copy;
        }
        // Points at the field that must receive the next copied index. It stays valid across
        // `append` because chunks never move their records. If the source chain is 5, 6 and the
        // next free record is 8, `data` becomes 8, the `next` of 8 becomes 9, and that of 9 keeps
        // its default -1, ending the list.
        qint32* link = &d.nodes[copy].data;
        for (qint32 a = original.data; a >= 0; a = d.attributes[a].next) {
            const UpdaterImpl::Attribute attribute = d.attributes[a];
            const qint32 index = d.attributes.append();
            d.attributes[index].name = attribute.name;
            d.attributes[index].offset = attribute.offset;
            d.attributes[index].size = attribute.size;
            *link = index;
            link = &d.attributes[index].next;
        }
        return copy;
    };
    const qint32 top = copyNode(m_index);
    // Pre-order walk over the source, keeping the copy of each parent.
    QList<QPair<qint32, qint32>> pending; // (source child, copied parent)
    // Pushed last to first because `takeLast` pops from the end: for children a, b the list holds
    // b, a, so a and everything below it is copied before b. Appending each copy then keeps the
    // source order, and the explicit list spares the call stack on deep trees.
    for (qint32 child = d.nodes[m_index].last; child >= 0; child = d.nodes[child].previous)
        pending.append({child, top});
    while (!pending.isEmpty()) {
        const auto [source, parent] = pending.takeLast();
        const qint32 copy = copyNode(source);
        d.link(parent, copy, -1);
        for (qint32 child = d.nodes[source].last; child >= 0; child = d.nodes[child].previous)
            pending.append({child, copy});
    }
    ++d.revision;
    // The copy has no parent yet; the caller has to insert it.
    return UpdaterElement(m_document, top);
}

UpdaterElement UpdaterElement::appendElement(const QString& name)
{
    if (isNull())
        return {};
    return appendChild(m_document->createElement(name));
}

void UpdaterElement::clearContent()
{
    if (isNull())
        return;
    UpdaterImpl& d = *m_document->d;
    // Each pass detaches the current first child, moving `first` on until it is -1. Children keep
    // their own subtrees.
    while (d.nodes[m_index].first >= 0)
        d.unlink(d.nodes[m_index].first);
    // Drops the attributes as well, leaving the element with just its name and its place in the
    // tree.
    d.nodes[m_index].data = -1;
    ++d.revision;
}

} // namespace Ptv::MVXDataControl
