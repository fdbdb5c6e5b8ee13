#pragma once

#include <QByteArray>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <functional>

namespace Ptv::Core {

/// One message of a report tree filled by long operations (package reading,
/// updaters, validation): a text, a weight from plain information (0) up to
/// an error (4), and the ordered child messages.
///
/// Children are shared; null entries in the child list are tolerated and
/// skipped by every traversal, which keeps its own stack (a report nests as
/// deep as what it describes) and passes over a message met again below
/// itself. The tree is not guarded: one thread at a time.
class Msg
{
public:
    enum Type : qint32 {
        Info = 0,
        AutoChange = 1,
        Notice = 2,
        Warning = 3,
        Error = 4,
    };

    using SPtr = QSharedPointer<Msg>;
    using ConstSPtr = QSharedPointer<const Msg>;
    using Visitor = std::function<bool(const ConstSPtr&)>;

    Msg() = default;
    Msg(const QString& text, int type);

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    const QList<SPtr>& children() const { return m_children; }

    /// Creates a message with the given text and type, appends it as the last
    /// child and returns it so that grandchildren can be added.
    SPtr addChild(const QString& text, int type);
    /// Appends an existing message as the last child.
    void addChild(const SPtr& child);

    /// Highest type in this message and all its descendants.
    int getMaxMsgType() const;

    /// Lines of the tree: the root's text unindented, every descendant with
    /// text indented by depth times `indentWidth` blanks. Messages without
    /// text give no line; their children are still one step deeper.
    QStringList toStringList(int indentWidth) const;
    /// The lines joined with "\n" (no final line feed).
    QString toString(int indentWidth) const;
    /// SHA-1 digest (20 raw bytes) of the unindented lines joined with "\n";
    /// empty when the joined text is empty.
    QByteArray getHash() const;

    /// Appends every descendant, depth first, each before its children.
    void collectDescendants(QList<SPtr>& out) const;

    /// Pre-order traversal; when `visitor` returns false the children of that
    /// message are skipped. A null message is skipped.
    static void visit(const ConstSPtr& msg, const Visitor& visitor);

private:
    QString m_text;
    int m_type = Info;
    QList<SPtr> m_children;
};

} // namespace Ptv::Core
