#pragma once

#include <QList>
#include <QString>

namespace Ptv::MVXDataControl {

class UpdaterDocument;

/// A handle on one element of an `UpdaterDocument`, or a null handle. It is
/// cheap to copy and stays valid as long as its document lives; operations
/// on a null handle do nothing and answer null elements, empty texts and
/// empty lists. Walks over child and sibling elements skip text, comments
/// and the other kinds of node, as the format updaters only look at
/// elements.
class UpdaterElement
{
public:
    UpdaterElement() = default;

    bool isNull() const { return m_document == nullptr; }
    UpdaterDocument* document() const { return m_document; }

    QString tagName() const;
    void setTagName(const QString& name);

    bool hasAttribute(const QString& name) const;
    /// The attribute's text, `defaultValue` when the element has none.
    QString attribute(const QString& name, const QString& defaultValue = QString()) const;
    /// Sets the attribute, adding it after the others when it is new.
    void setAttribute(const QString& name, const QString& value);

    /// The names of the element's attributes, in document order.
    QList<QString> attributeNames() const;

    /// The parent element; null for a top-level or detached element.
    UpdaterElement parentElement() const;
    /// Whether the element lies in the document's tree (not removed).
    bool isAttached() const;

    /// The first or last child element with that name (any name when
    /// empty); null when there is none.
    UpdaterElement firstChildElement(const QString& name = QString()) const;
    UpdaterElement lastChildElement(const QString& name = QString()) const;
    /// The next or previous sibling element with that name (any name when
    /// empty); null when there is none.
    UpdaterElement nextSiblingElement(const QString& name = QString()) const;
    UpdaterElement previousSiblingElement(const QString& name = QString()) const;

    /// Number of child nodes of every kind (elements, text, comments, ...).
    int childNodeCount() const;
    bool hasChildNodes() const { return childNodeCount() > 0; }
    /// The direct child elements with that name (any name when empty), in
    /// document order, as a snapshot.
    QList<UpdaterElement> childElements(const QString& name = QString()) const;
    /// Every element below this one with that name, in document order, as a
    /// snapshot; the element itself is not included.
    QList<UpdaterElement> elementsByTagName(const QString& name) const;

    /// Moves `child` (new, detached or placed elsewhere) to the end of this
    /// element's children and answers it. Answers null and changes nothing
    /// when the child belongs to another document, is null, or is this
    /// element or one of its ancestors.
    UpdaterElement appendChild(const UpdaterElement& child);
    /// The same, placing `child` before `reference`, which must be a child
    /// of this element (a null reference appends).
    UpdaterElement insertBefore(const UpdaterElement& child, const UpdaterElement& reference);
    /// Detaches the child; false when it is not a child of this element.
    bool removeChild(const UpdaterElement& child);
    /// Creates an element with that name, appends it and answers it.
    UpdaterElement appendElement(const QString& name);
    /// A deep copy of the element (attributes and every child node), not
    /// yet placed anywhere in the tree.
    UpdaterElement cloneNode() const;
    /// Removes every child node and every attribute.
    void clearContent();

    friend bool operator==(const UpdaterElement& a, const UpdaterElement& b)
    {
        return a.m_document == b.m_document && a.m_index == b.m_index;
    }
    friend bool operator!=(const UpdaterElement& a, const UpdaterElement& b) { return !(a == b); }

private:
    friend class UpdaterDocument;
    UpdaterElement(UpdaterDocument* document, qint32 index);

    UpdaterDocument* m_document = nullptr;
    qint32 m_index = -1;
};

using UpdaterElementList = QList<UpdaterElement>;

} // namespace Ptv::MVXDataControl
