#include "mvxdatacontrol/params/InputIdentifier.h"

#include <string>
#include <vector>

#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/SanitizeIdentifier.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"

namespace Ptv::MVXDataControl {

QString getUniqueInputIdentifier(
    const QString& text, const QString& fallback,
    const Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamInput>>& list,
    const Ptv::MVXData::Content::ParamInput* self)
{
    const QString identifier = Ptv::MVXData::sanitizeIdentifierOrDefault(text, fallback);
    QString stem = identifier;
    unsigned int start = 1;
    const qsizetype separator = identifier.lastIndexOf(u'_');
    if (separator >= 0) {
        bool isNumber = false;
        const unsigned int number = identifier.mid(separator + 1).toUInt(&isNumber, 10);
        if (isNumber) {
            stem = identifier.left(separator);
            start = number;
        }
    }
    const std::string wanted = identifier.toStdString();
    const std::string head = (stem + u'_').toStdString();
    const auto* inputs = list.get();
    const std::size_t count = inputs ? inputs->size() : 0;

    // The list's identifier index answers without reading every input (a
    // graph gaining thousands of inputs asks once for each).
    if (ListKeyIndex* index = inputs ? ListKeyIndex::of(*inputs) : nullptr; index && index->isCurrent()) {
        const std::string* own = self && self->parent() == inputs ? &self->identifier.value() : nullptr;
        const auto taken = [index, own](const std::string& candidate) {
            return index->count(candidate) > (own && *own == candidate ? 1u : 0u);
        };
        if (!taken(wanted))
            return identifier;
        for (std::size_t free = 0; free < count; ++free) {
            const std::string candidate = head + std::to_string(std::uint64_t(start) + free);
            if (!taken(candidate))
                return QString::fromStdString(candidate);
        }
        return QString::fromStdString(head + std::to_string(std::uint64_t(start) + count));
    }

    // One pass over the list: whether the identifier is taken, and which of
    // the candidates stem_start ... stem_(start + count) are (no more can be
    // needed).
    std::vector<bool> takenCandidates(count + 1, false);
    bool identifierTaken = false;
    if (inputs) {
        // The list's array of children rather than its links: the inputs
        // are read independently of one another.
        for (const Ptv::Data::BaseObject* child : inputs->childArray()) {
            if (child == self)
                continue;
            const std::string& held = static_cast<const Ptv::MVXData::Content::ParamInput*>(child)->identifier.value();
            identifierTaken = identifierTaken || held == wanted;
            if (const auto number = canonicalNumberAfter(held, head);
                number && *number >= start && *number - start <= count)
                takenCandidates[std::size_t(*number - start)] = true;
        }
    }
    if (!identifierTaken)
        return identifier;
    std::size_t free = 0;
    while (free < count && takenCandidates[free])
        ++free;
    return QString::fromStdString(head + std::to_string(std::uint64_t(start) + free));
}

std::optional<std::uint64_t> canonicalNumberAfter(const std::string& text, const std::string& head)
{
    if (text.size() <= head.size() || text.compare(0, head.size(), head) != 0)
        return std::nullopt;
    const std::size_t digits = text.size() - head.size();
    if (digits > 19 || (digits > 1 && text[head.size()] == '0'))
        return std::nullopt;
    std::uint64_t number = 0;
    for (std::size_t i = head.size(); i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        number = number * 10 + std::uint64_t(text[i] - '0');
    }
    return number;
}

} // namespace Ptv::MVXDataControl
