/*
 * Turns a wished text into an identifier that no other input holds. Both overloads sanitise first,
 * so that uniqueness is tested on the form that would be stored, then ask either the list's index
 * or a set of held identifiers.
 */
#include "mvxdatacontrol/params/InputIdentifier.h"

#include <string>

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
    const auto* inputs = list.get();
    if (ListKeyIndex* index = inputs ? ListKeyIndex::of(*inputs) : nullptr; index && index->isCurrent()) {
        // Only an input of this very list may have its identifier discounted; for one from
        // elsewhere, the same name here belongs to another input.
        const std::string* own = self && self->parent() == inputs ? &self->identifier.value() : nullptr;
        return index->identifiers().uniqueIdentifier(identifier, own);
    }
    // The list's array of children rather than its links: the inputs are
    // read independently of one another.
    TakenIdentifiers held;
    if (inputs) {
        for (const Ptv::Data::BaseObject* child : inputs->childArray()) {
            // Leaving self out matches the index path: an input alone in holding "width" can ask
            // for "width" and keep it.
            if (child != self)
                held.add(static_cast<const Ptv::MVXData::Content::ParamInput*>(child)->identifier.value());
        }
    }
    return held.uniqueIdentifier(identifier);
}

QString getUniqueInputIdentifier(const QString& text, const QString& fallback, TakenIdentifiers& held)
{
    return held.uniqueIdentifier(Ptv::MVXData::sanitizeIdentifierOrDefault(text, fallback));
}

} // namespace Ptv::MVXDataControl
