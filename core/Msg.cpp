#include "core/Msg.h"

#include <QCryptographicHash>

#include <algorithm>
#include <unordered_set>
#include <vector>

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

namespace {

/// What a visit of `walkMessages` asks for.
enum class Step { Enter, Skip, Stop };

/// Calls `visit(const Msg&, const Msg::SPtr* own, int depth)` on the message
/// (own null, depth 0) and on every message below it, each before its
/// children and the children in order (a message shared by several parents
/// once below each), with a stack of its own: reports nest as deep as what
/// they describe. A message met again below itself (a loop) is left out
/// there. Null children are skipped.
template <typename Visit>
void walkMessages(const Msg& top, Visit&& visit)
{
    struct Entry
    {
        const Msg* message;
        const Msg::SPtr* own;
        int depth;
    };
    std::vector<Entry> pending{Entry{&top, nullptr, 0}};
    // The messages from the top down to the one visited last.
    std::vector<const Msg*> path;
    std::unordered_set<const Msg*> onPath;
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        while (path.size() > std::size_t(entry.depth)) {
            onPath.erase(path.back());
            path.pop_back();
        }
        if (onPath.contains(entry.message))
            continue;
        const Step step = visit(*entry.message, entry.own, entry.depth);
        if (step == Step::Stop)
            return;
        if (step == Step::Skip)
            continue;
        path.push_back(entry.message);
        onPath.insert(entry.message);
        const QList<Msg::SPtr>& children = entry.message->children();
        for (auto child = children.crbegin(); child != children.crend(); ++child) {
            if (*child)
                pending.push_back(Entry{child->data(), &*child, entry.depth + 1});
        }
    }
}

} // namespace

int Msg::getMaxMsgType() const
{
    int result = m_type;
    walkMessages(*this, [&result](const Msg& message, const SPtr*, int) {
        result = std::max(result, message.m_type);
        return result == Error ? Step::Stop : Step::Enter;
    });
    return result;
}

QStringList Msg::toStringList(int indentWidth) const
{
    QStringList lines;
    walkMessages(*this, [&lines, indentWidth](const Msg& message, const SPtr*, int depth) {
        if (!message.m_text.isEmpty()) {
            const int blanks = depth * indentWidth;
            lines.append(blanks > 0 ? QString(blanks, QLatin1Char(' ')) + message.m_text : message.m_text);
        }
        return Step::Enter;
    });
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
    walkMessages(*this, [&out](const Msg&, const SPtr* own, int) {
        if (own)
            out.append(*own);
        return Step::Enter;
    });
}

void Msg::visit(const ConstSPtr& msg, const Visitor& visitor)
{
    if (!msg)
        return;
    walkMessages(*msg, [&msg, &visitor](const Msg&, const SPtr* own, int) {
        return visitor(own ? ConstSPtr(*own) : msg) ? Step::Enter : Step::Skip;
    });
}

} // namespace Ptv::Core
