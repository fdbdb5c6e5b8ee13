#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSharedPointer>

#include "core/Msg.h"

namespace Ptv::MVXDataControl::Errors {

/// The combined error state of one data object, as its error message
/// listener keeps it: the message tree, and what is derived from it on first
/// request and then kept (the highest message type, the tooltip list and
/// the identity of the tree). Copies carry whatever has been derived.
class ErrorData
{
public:
    /// The messages of a tree condensed for display: one entry per distinct
    /// trimmed text, in the order of first occurrence, with the highest type
    /// met for it and, when it occurs more than once, its repeat count.
    class Tooltip
    {
    public:
        Tooltip() = default;
        explicit Tooltip(const QSharedPointer<const Ptv::Core::Msg>& tree);

        /// One message (text and type, no children) per distinct text.
        QList<Ptv::Core::Msg> messages;
    };

    /// Identities already known for some subtrees (a child listener's tree,
    /// say), so that a tree that shares them is not walked again.
    using KnownIdentities = QHash<const Ptv::Core::Msg*, QByteArray>;

    ErrorData() = default;
    explicit ErrorData(QSharedPointer<Ptv::Core::Msg> tree);

    /// The message tree; null only in a record that nobody holds.
    QSharedPointer<Ptv::Core::Msg> message;

    /// The identity of the tree, computed on the first call (empty for a
    /// null tree). Two trees have the same identity when they hold the same
    /// texts and types in the same shape.
    const QByteArray& getHash();
    /// The highest type of the tree; 0 for a null tree and for a root
    /// without text and children.
    int getMaxMsgType();
    /// The tooltip of the tree, built on the first call.
    const Tooltip& getTooltip();

    /// Sets the identity computed by the caller (with `computeIdentity`).
    void setHash(const QByteArray& hash) { m_hash = hash; }
    bool hasHash() const { return m_hash.has_value(); }

    /// The identity of a tree: SHA-1 over each message's type, text and
    /// number of children followed by the identities of its children;
    /// subtrees listed in `known` count with the identity given there.
    static QByteArray computeIdentity(const Ptv::Core::Msg* tree, const KnownIdentities* known = nullptr);

private:
    std::optional<int> m_maxMsgType;
    std::optional<Tooltip> m_tooltip;
    std::optional<QByteArray> m_hash;
};

} // namespace Ptv::MVXDataControl::Errors
