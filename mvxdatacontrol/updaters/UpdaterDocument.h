#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace Ptv::MVXDataControl {

class UpdaterElement;

/// The package text that the format updaters rewrite, held as a compact
/// tree: elements with their attributes in document order, text, CDATA
/// sections, comments, processing instructions and the document type. It
/// reads and writes XML the way `QDomDocument` does (no namespace
/// processing, blank text between elements dropped, the same escaping and
/// indentation), so what an updater writes back is what the DOM would write,
/// in a small fraction of the DOM's memory: a large package stays a few
/// times its own size while it is updated.
///
/// Elements are reached through `UpdaterElement` handles; a removed element
/// lives on, detached, until the document is destroyed.
class UpdaterDocument
{
public:
    /// Where and why parsing stopped; line and column are the parser's.
    struct ParseError
    {
        QString message;
        int line = -1;
        int column = -1;
    };

    UpdaterDocument();
    ~UpdaterDocument();
    UpdaterDocument(const UpdaterDocument&) = delete;
    UpdaterDocument& operator=(const UpdaterDocument&) = delete;

    /// Replaces the content by the XML of the bytes. On a parse error the
    /// document is left empty, the error is filled in and the result is
    /// false.
    bool setContent(const QByteArray& bytes, ParseError* error = nullptr);
    /// The same, reading the device from its current position to its end.
    bool setContent(QIODevice* device, ParseError* error = nullptr);

    /// The document as UTF-8 text with `indent` spaces per level, written
    /// as `QDomDocument::toByteArray` writes it. An XML declaration that
    /// named another encoding names UTF-8, the encoding of the bytes.
    QByteArray toByteArray(int indent = 1) const;

    /// The first element at the top of the document, null when none.
    UpdaterElement documentElement() const;
    /// The first top-level element with that name (any name when empty).
    UpdaterElement firstChildElement(const QString& name = QString()) const;
    /// A new element, not yet placed anywhere in the tree.
    UpdaterElement createElement(const QString& name);
    /// Every element of the document with that name, in document order. The
    /// list is a snapshot: later changes do not alter it.
    QList<UpdaterElement> elementsByTagName(const QString& name) const;

    /// Offers the value of every attribute of the element and of every
    /// element below it to `rewrite`, which answers true and fills the new
    /// value when the attribute is to change; each attribute is offered
    /// once. Answers how many attributes were set.
    using AttributeRewrite = std::function<bool(const QString& value, QString& replacement)>;
    int rewriteAttributeValues(const UpdaterElement& root, const AttributeRewrite& rewrite);

    /// A number that grows with every change made to the tree; equal
    /// revisions mean that nothing was changed in between.
    quint64 revision() const;

    /// How deep the elements of the last parsed text were nested (1 for a
    /// lone root element, 0 when nothing was parsed).
    int parsedDepth() const;

    /// The storage, defined in UpdaterDocumentImpl.h for the element
    /// handles.
    class Impl;

private:
    friend class UpdaterElement;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::MVXDataControl
