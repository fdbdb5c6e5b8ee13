#include "core/Msg.h"

#include <QCryptographicHash>

namespace Ptv::Core {

Msg::Msg(const QString& text, int type)
    : m_text(text)
    , m_type(type)
{
}

Msg::SPtr Msg::addChild(const QString& text, int type)
{
    SPtr child = QSharedPointer<Msg>::create(text, type);
    m_children.append(child);
    return child;
}

void Msg::addChild(const SPtr& child)
{
    m_children.append(child);
}

int Msg::getMaxMsgType() const
{
    int result = m_type;
    if (result == Error)
        return Error;
    for (const SPtr& child : m_children) {
        if (!child)
            continue;
        const int t = child->getMaxMsgType();
        if (t == Error)
            return Error;
        if (t > result)
            result = t;
    }
    return result;
}

void Msg::appendLines(QStringList& lines, int depth, int indentWidth) const
{
    if (!m_text.isEmpty()) {
        const int blanks = depth * indentWidth;
        lines.append(blanks > 0 ? QString(blanks, QLatin1Char(' ')) + m_text : m_text);
    }
    for (const SPtr& child : m_children) {
        if (child)
            child->appendLines(lines, depth + 1, indentWidth);
    }
}

QStringList Msg::toStringList(int indentWidth) const
{
    QStringList lines;
    appendLines(lines, 0, indentWidth);
    return lines;
}

QString Msg::toString(int indentWidth) const
{
    return toStringList(indentWidth).join(QLatin1Char('\n'));
}

QByteArray Msg::getHash() const
{
    const QString joined = toString(0);
    if (joined.isEmpty())
        return {};
    return QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha1);
}

void Msg::collectDescendants(QList<SPtr>& out) const
{
    for (const SPtr& child : m_children) {
        if (!child)
            continue;
        out.append(child);
        child->collectDescendants(out);
    }
}

void Msg::visit(const ConstSPtr& msg, const Visitor& visitor)
{
    if (!msg)
        return;
    if (!visitor(msg))
        return;
    for (const SPtr& child : msg->m_children)
        visit(child, visitor);
}

} // namespace Ptv::Core
