/*
 * Derives an identity, a highest type and a tooltip from a message tree. Each is computed on the
 * first request and kept, so a tree changed afterwards still answers with the old values. The
 * identity is built from the leaves up: a message's digest covers its own fields and its
 * children's digests, which lets a digest known beforehand replace the walk through a subtree.
 */
#include "mvxdatacontrol/errors/ErrorData.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QCryptographicHash>

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;

namespace {

/// One distinct text while a tooltip is built.
struct TooltipGroup
{
    QString text;
    std::uint64_t count = 0;
    int type = 0;
    // Position of the first occurrence, counted from 1; 0 means not met yet.
    std::uint32_t firstRank = 0;
};

void hashIdentityInto(QCryptographicHash& hash, const Msg& message, const ErrorData::KnownIdentities* known);

QByteArray identityOfSubtree(const Msg& message, const ErrorData::KnownIdentities* known)
{
    if (known) {
        // Found by address, not by content: the entry must belong to this very message in its
        // present state.
        const auto found = known->constFind(&message);
        if (found != known->cend())
            return found.value();
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hashIdentityInto(hash, message, known);
    return hash.result();
}

void hashIdentityInto(QCryptographicHash& hash, const Msg& message, const ErrorData::KnownIdentities* known)
{
    // Every field is framed by its size, so that no two different trees feed
    // the same bytes.
    const qint32 head[3] = {qint32(message.type()), qint32(message.text().size()),
                            qint32(message.children().size())};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(head), sizeof(head)));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(message.text().constData()),
                                message.text().size() * qsizetype(sizeof(QChar))));
    // A null child adds one zero byte where a computed child identity adds a SHA-1 digest of 20
    // bytes, so an empty slot still shows in the result.
    for (const Msg::SPtr& child : message.children()) {
        if (child)
            hash.addData(identityOfSubtree(*child, known));
        else
            hash.addData(QByteArrayView("\0", 1));
    }
}

} // namespace

ErrorData::Tooltip::Tooltip(const QSharedPointer<const Msg>& tree)
{
    if (!tree)
        return;
    std::map<QString, TooltipGroup> groups;
    std::uint32_t rank = 0;
    Msg::visit(tree, [&](const Msg::ConstSPtr& message) {
        const QString text = message->text().trimmed();
        if (text.isEmpty())
            return true;
        ++rank;
        TooltipGroup& group = groups[text];
        group.count += 1;
        if (group.text.isEmpty())
            group.text = text;
        if (group.firstRank == 0)
            group.firstRank = rank;
        // Type 5 never raises a group, so a text met only with it keeps type 0.
        const int type = message->getMaxMsgType();
        if (type != 5 && type > group.type)
            group.type = type;
        return true;
    });
    // The map is sorted by text, so the order of appearance is restored from the ranks. Texts B,
    // A, B give B rank 1 with count 2 and A rank 2, shown as "B (2 times)", then "A".
    std::vector<const TooltipGroup*> ordered;
    ordered.reserve(groups.size());
    for (const auto& [text, group] : groups)
        ordered.push_back(&group);
    std::sort(ordered.begin(), ordered.end(),
              [](const TooltipGroup* a, const TooltipGroup* b) { return a->firstRank < b->firstRank; });
    for (const TooltipGroup* group : ordered) {
        const QString text = group->count < 2
                                 ? group->text
                                 : group->text + QCoreApplication::translate("QObject", " (%1 times)")
                                                     .arg(QString::number(group->count));
        messages.append(Msg(text, group->type));
    }
}

ErrorData::ErrorData(QSharedPointer<Msg> tree)
    : message(std::move(tree))
{
}

const QByteArray& ErrorData::getHash()
{
    if (!m_hash)
        m_hash = computeIdentity(message.get());
    return *m_hash;
}

int ErrorData::getMaxMsgType()
{
    if (!m_maxMsgType) {
        // Tests for a null text, not an empty one: a childless root holding "" is still asked for
        // its type.
        if (!message || (message->text().isNull() && message->children().isEmpty()))
            m_maxMsgType = 0;
        else
            m_maxMsgType = message->getMaxMsgType();
    }
    return *m_maxMsgType;
}

const ErrorData::Tooltip& ErrorData::getTooltip()
{
    if (!m_tooltip)
        m_tooltip = Tooltip(message);
    return *m_tooltip;
}

QByteArray ErrorData::computeIdentity(const Msg* tree, const KnownIdentities* known)
{
    if (!tree)
        return QByteArray();
    return identityOfSubtree(*tree, known);
}

} // namespace Ptv::MVXDataControl::Errors
