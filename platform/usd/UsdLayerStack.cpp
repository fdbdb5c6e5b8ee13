#include "platform/usd/UsdLayerStack.h"

#include "platform/usd/UsdCompositionWork.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Ptv::Usd::Detail {

bool LayerStack::hasPrimSpec(const SdfPath& path) const
{
    return std::any_of(layers.begin(), layers.end(),
                       [&path](const SdfLayerRefPtr& layer) { return layer->GetPrimData(path) != nullptr; });
}

bool LayerStack::current() const
{
    if (superseded)
        return false;
    // No sublayer list anywhere changed since the stack was last known
    // current: none of its own did.
    const uint64_t edits = SdfLayer::SubLayerEditCount();
    if (edits == currentAt)
        return true;
    auto version = versions.begin();
    for (auto layer = layers.begin(); layer != layers.end(); ++layer, ++version) {
        if ((*layer)->GetSubLayerVersion() != *version)
            return false;
    }
    currentAt = edits;
    return true;
}

bool LayerStack::noAwaitedOpens() const
{
    // A layer counted among those made is found by its identifier while it
    // lives: an identifier due that opens nothing opens nothing ever after.
    const uint64_t made = SdfLayer::LayersMade();
    while (!awaited.empty() && awaited.begin()->first <= made) {
        if (SdfLayer::Find(awaited.begin()->second.GetString()))
            return false;
        awaited.erase(awaited.begin());
    }
    return true;
}

void LayerStack::await(const TfToken& identifier)
{
    if (const uint64_t made = SdfLayer::MadeAs(identifier.GetString()))
        awaited.emplace(made, identifier);
}

void LayerStack::forget(const TfToken& identifier)
{
    const uint64_t made = SdfLayer::MadeAs(identifier.GetString());
    if (made == 0)
        return;
    const auto [first, last] = awaited.equal_range(made);
    for (auto entry = first; entry != last; ++entry) {
        if (entry->second == identifier) {
            awaited.erase(entry);
            return;
        }
    }
}

void LayerStack::forgetList(const SdfLayer* layer)
{
    const auto marks = unopened.find(layer);
    if (marks == unopened.end())
        return;
    auto identifier = layer->SubLayerPaths().begin();
    for (auto mark = marks->second.begin(); mark != marks->second.end(); ++mark, ++identifier) {
        if (*mark == unopenedMark) {
            forget(*identifier);
        } else if (*mark == leftOutMark) {
            countLeftOut(SdfLayer::Find(identifier->GetString()).get(), false);
        }
    }
    unopened.erase(marks);
}

void LayerStack::countLeftOut(const SdfLayer* layer, bool inserted)
{
    if (inserted) {
        ++leftOut[layer];
        return;
    }
    const auto count = leftOut.find(layer);
    if (count != leftOut.end() && --count->second == 0)
        leftOut.erase(count);
}

size_t LayerStack::indexOf(const SdfLayer* layer) const
{
    if (!holds(layer))
        return layers.size();
    // A reference that owns nothing, to look the address up by.
    const SdfLayerRefPtr key(std::shared_ptr<SdfLayer>(std::shared_ptr<SdfLayer>(), const_cast<SdfLayer*>(layer)));
    const size_t index = layers.positionOf(key);
    return index == layers.npos ? layers.size() : index;
}

size_t LayerStack::subtreeEnd(size_t index) const
{
    const uint32_t depth = depths[index];
    if (depth == 0)
        return layers.size();
    size_t end = index + 1;
    for (auto deeper = depths.iteratorAt(index); ++deeper != depths.end() && *deeper > depth;)
        ++end;
    return end;
}

bool LayerStack::hasArcSite(const SdfPath& path) const
{
    return std::any_of(layers.begin(), layers.end(),
                       [&path](const SdfLayerRefPtr& layer) { return layer->GetArcSites().count(path) > 0; });
}

void LayerStack::append(SdfLayerRefPtr top, uint32_t depth)
{
    LayerStack& stack = *this;
    // Depth first, strongest first, with a list of layers still to visit
    // rather than recursion: a chain of sublayers may be deeper than the
    // stack. A layer met again is left out, its listing marked.
    struct Pending
    {
        SdfLayerRefPtr layer;
        uint32_t level = 0;
        /// The layer listing it, its index and the listing's.
        const SdfLayer* owner = nullptr;
        size_t ownerAt = 0;
        size_t listing = 0;
    };
    std::vector<Pending> pending;
    pending.push_back(Pending{std::move(top), depth});
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        countCompositionWork();
        SdfLayerRefPtr& current = next.layer;
        const uint32_t level = next.level;
        if (!current)
            continue;
        if (!stack.members.insert(current.get()).second) {
            stack.repeats = true;
            if (next.owner) {
                auto marks = stack.unopened.find(next.owner);
                if (marks == stack.unopened.end()) {
                    marks = stack.unopened.emplace(next.owner, LayerStack::UnopenedMarks()).first;
                    marks->second.assignDefault(next.owner->GetNumSubLayerPaths());
                    stack.wholeLists[next.ownerAt] = false;
                }
                marks->second.set(next.listing, LayerStack::leftOutMark);
                stack.countLeftOut(current.get(), true);
            }
            continue;
        }
        const SdfLayer::SubLayerList& subLayers = current->SubLayerPaths();
        bool whole = true;
        size_t listing = subLayers.size();
        for (auto identifier = subLayers.rbegin(); identifier != subLayers.rend(); ++identifier) {
            pending.push_back(Pending{SdfLayer::FindOrOpen(identifier->GetString()), level + 1, current.get(),
                                      stack.layers.size(), --listing});
            whole = whole && pending.back().layer;
        }
        if (!whole) {
            // The list's first identifier was pushed last.
            LayerStack::UnopenedMarks marks;
            auto identifier = subLayers.begin();
            for (size_t i = 0; i < subLayers.size(); ++i, ++identifier) {
                const bool opened = bool(pending[pending.size() - 1 - i].layer);
                marks.push_back(opened ? 0 : LayerStack::unopenedMark);
                if (!opened)
                    stack.await(*identifier);
            }
            stack.unopened.insert_or_assign(current.get(), std::move(marks));
        }
        stack.wholeLists.push_back(whole);
        stack.nested += level > 1 ? 1 : 0;
        stack.versions.push_back(current->GetSubLayerVersion());
        stack.depths.push_back(level);
        stack.layers.push_back(std::move(current));
    }
}

size_t LayerStack::handedListing(const SdfLayer::SubLayerList& list, const UnopenedMarks* marks, size_t index,
                                 bool inserted, const std::string& identifier)
{
    // The next listing of the identifier after the edited one, in the list
    // as it is now, and where it lay before the edit.
    const size_t now = list.positionOf(TfToken(identifier), inserted ? index + 1 : index, 0);
    if (now == SdfLayer::SubLayerList::npos)
        return size_t(-1);
    const size_t was = inserted ? now - 1 : now + 1;
    // Before the edit, the listings between took no place, and the next one
    // held the layer (put in) or was left out (taken out).
    const size_t from = inserted ? index : index + 1;
    if (!marks)
        return inserted && was == from ? now : size_t(-1);
    if (marks->weightBefore(was) - marks->weightBefore(from) != was - from)
        return size_t(-1);
    const unsigned char mark = (*marks)[was];
    return mark == (inserted ? 0 : LayerStack::leftOutMark) ? now : size_t(-1);
}

size_t LayerStack::sublayerPlace(size_t at, size_t before, size_t held) const
{
    const uint32_t childDepth = depths[at] + 1;
    size_t position = 0;
    if (at == 0) {
        // The root's sublayers are the layers one deep.
        position = nested == 0 ? 1 + before : depths.positionOfWeight(before);
    } else if (before < held) {
        // Its sublayers are the layers one deeper that follow it before any
        // layer as shallow as it: its n-th is the n-th layer one deeper
        // after it.
        position = depths.positionOf(childDepth, at + 1, before);
        if (position >= layers.size())
            return noPlace;
    } else if (before == 0) {
        position = at + 1;
    } else {
        // After its last one: where that one's own sublayers end.
        const size_t last = depths.positionOf(childDepth, at + 1, before - 1);
        position = last < layers.size() ? subtreeEnd(last) : 0;
    }
    return position <= at || position > layers.size() ? noPlace : position;
}

bool LayerStack::placeSublayerStep(const LayerChange& change, SublayerStep* step) const
{
    const LayerStack& stack = *this;
    if (change.subLayerIndex < 0 || !change.subLayerPath)
        return false;
    const SdfLayer* edited = change.layer;
    const size_t at = stack.indexOf(edited);
    if (at == stack.layers.size() || edited->GetSubLayerVersion() != stack.versions[at] + 1)
        return false;
    // The other layers' lists are as they were, unless some list elsewhere
    // changed since the stack was known current.
    const uint64_t edits = SdfLayer::SubLayerEditCount();
    if (edits != stack.currentAt + 1) {
        auto version = stack.versions.begin();
        size_t i = 0;
        for (auto layer = stack.layers.begin(); layer != stack.layers.end(); ++layer, ++version, ++i) {
            if (i != at && (*layer)->GetSubLayerVersion() != *version)
                return false;
        }
    }
    // Where the entry's sublayers begin in the stack: after the sublayers
    // of the layers listed before it. Each layer held once, the layers the
    // list names are the edited layer's own sublayers, in its order; an
    // identifier that opened no layer has no place in the stack, and the
    // list's marks count those before a place over the blocks.
    const SdfLayer::SubLayerList& list = edited->SubLayerPaths();
    const size_t index = size_t(change.subLayerIndex);
    const bool inserted = change.subLayerInserted;
    const size_t listed = inserted ? list.size() - 1 : list.size() + 1;
    if (index > listed || (!inserted && index == listed))
        return false;
    const LayerStack::UnopenedMarks* marks = nullptr;
    if (!stack.wholeLists[at]) {
        const auto found = stack.unopened.find(edited);
        if (found == stack.unopened.end() || found->second.size() != listed)
            return false;
        marks = &found->second;
    }
    // An identifier that opened no layer may open one made since: a stack
    // built anew holds it then.
    if (!stack.noAwaitedOpens())
        return false;
    // The layers listed before the entry, and in all.
    const size_t before = marks ? index - marks->weightBefore(index) : index;
    const size_t held = marks ? listed - marks->weightBefore(listed) : listed;
    const unsigned char takenMark = !inserted && marks ? (*marks)[index] : 0;
    const bool unopenedTaken = takenMark == LayerStack::unopenedMark;
    const uint32_t childDepth = stack.depths[at] + 1;
    const size_t position = stack.sublayerPlace(at, before, held);
    if (position == noPlace)
        return false;
    // The layers that come or go, held until the prims are brought up to
    // date.
    LayerStack& part = step->part;
    SdfLayerRefPtr entry = SdfLayer::FindOrOpen(*change.subLayerPath);
    const SdfLayer* leftOut = nullptr;
    if (unopenedTaken) {
        if (entry)
            return false;
    } else if (takenMark == LayerStack::leftOutMark) {
        if (!entry || !stack.holds(entry.get()))
            return false;
        leftOut = entry.get();
    } else if (inserted && entry && stack.holds(entry.get())) {
        // Listed again: left out when the stack meets it before the place
        // (a cycle too); taken over from the listing after it when that
        // holds it with only listings taking no place between; else it
        // would move here.
        const size_t held = stack.indexOf(entry.get());
        if (held == position) {
            const size_t other = handedListing(list, marks, index, true, *change.subLayerPath);
            if (other == size_t(-1) || stack.depths[position] != childDepth)
                return false;
            step->handedAt = other;
            step->handed = entry.get();
        } else if (held > position) {
            // Met here first now: it moves here with its sublayers.
            if (!stack.placeMove(held, at, index, step))
                return false;
        } else {
            leftOut = entry.get();
        }
    } else if (inserted) {
        if (entry) {
            part.append(entry, childDepth);
            if (part.repeats)
                return false;
            for (const SdfLayerRefPtr& layer : part.layers) {
                if (stack.holds(layer.get()))
                    return false; // met twice: the stack is built again
            }
        }
    } else {
        if (!entry || position >= stack.layers.size() || stack.layers[position] != entry)
            return false;
        // Listed again next to it (only listings taking no place between):
        // that listing takes the layer over where it is, unless a listing
        // between names one of the layer's own sublayers, which it would
        // meet first then.
        if (stack.leftOut.count(entry.get())) {
            const size_t other = handedListing(list, marks, index, false, *change.subLayerPath);
            if (other != size_t(-1) && (other == index || stack.subtreeEnd(position) == position + 1)) {
                step->handedAt = other;
                step->handed = entry.get();
            }
        }
        const size_t end = step->handed ? position : stack.subtreeEnd(position);
        auto layer = stack.layers.iteratorAt(position);
        for (size_t i = position; i < end; ++i, ++layer) {
            // A listing left out elsewhere would take the layer's place.
            if (stack.leftOut.count(layer->get()))
                return false;
            part.layers.push_back(*layer);
        }
    }
    step->position = position;
    step->at = at;
    step->named = entry != nullptr;
    step->unopened = unopenedTaken;
    step->leftOut = leftOut;
    return true;
}

void LayerStack::insertPart(size_t position, const LayerStack& part)
{
    layers.insert(position, part.layers.begin(), part.layers.end());
    versions.insert(position, part.versions.begin(), part.versions.end());
    depths.insert(position, part.depths.begin(), part.depths.end());
    wholeLists.insert(position, part.wholeLists.begin(), part.wholeLists.end());
    for (const SdfLayerRefPtr& layer : part.layers)
        members.insert(layer.get());
    nested += part.nested;
    for (const auto& [layer, marks] : part.unopened)
        unopened.insert_or_assign(layer, marks);
    awaited.insert(part.awaited.begin(), part.awaited.end());
}

void LayerStack::takeSublayerStep(const LayerChange& change, const SublayerStep& step)
{
    LayerStack& stack = *this;
    const SdfLayer* edited = change.layer;
    const LayerStack& part = step.part;
    const size_t position = step.position;
    const size_t at = step.at;
    const bool inserted = change.subLayerInserted;
    const uint64_t edits = SdfLayer::SubLayerEditCount();
    const size_t from = position;
    const size_t to = position + part.layers.size();
    if (inserted) {
        if (!step.moved)
            stack.insertPart(from, part);
    } else {
        if (from < to) {
            auto depth = stack.depths.iteratorAt(from);
            for (size_t i = from; i < to; ++i, ++depth)
                stack.nested -= *depth > 1 ? 1 : 0;
        }
        stack.layers.erase(from, to);
        stack.versions.erase(from, to);
        stack.depths.erase(from, to);
        stack.wholeLists.erase(from, to);
        for (const SdfLayerRefPtr& layer : part.layers) {
            stack.members.erase(layer.get());
            stack.forgetList(layer.get());
        }
    }
    stack.versions[at] = edited->GetSubLayerVersion();
    // An identifier that names no layer makes the list one with marks (all
    // listed before it named layers); one such taken out may leave none,
    // which a stack built anew finds.
    const size_t index = size_t(change.subLayerIndex);
    const unsigned char mark = !step.named ? LayerStack::unopenedMark : step.leftOut ? LayerStack::leftOutMark : 0;
    auto marks = stack.unopened.find(edited);
    if (inserted && (mark != 0 || step.handed) && marks == stack.unopened.end()) {
        marks = stack.unopened.emplace(edited, LayerStack::UnopenedMarks()).first;
        marks->second.assignDefault(edited->GetNumSubLayerPaths() - 1);
        stack.wholeLists[at] = false;
    }
    if (marks != stack.unopened.end()) {
        if (inserted)
            marks->second.insert(index, mark);
        else
            marks->second.erase(index);
        // The listing next to it was given the layer or gave it up.
        if (step.handed)
            marks->second.set(step.handedAt, inserted ? LayerStack::leftOutMark : 0);
    }
    if (step.handed)
        stack.countLeftOut(step.handed, inserted);
    if (inserted && !step.named)
        stack.await(TfToken(*change.subLayerPath));
    if (step.unopened)
        stack.forget(TfToken(*change.subLayerPath));
    if (step.leftOut)
        stack.countLeftOut(step.leftOut, inserted);
    if (step.moved)
        stack.takeMove(step);
    stack.currentAt = edits;
}

bool LayerStack::placeMove(size_t held, size_t at, size_t index, SublayerStep* step) const
{
    const uint32_t oldDepth = depths[held];
    const uint32_t newDepth = depths[at] + 1;
    const size_t end = subtreeEnd(held);
    // The layers below it keep their order and are still met before any
    // other listing of them, unless a listing left out below it names a
    // layer between its new place and its old one (which it would take
    // over then).
    LayerStack& part = step->part;
    auto layer = layers.iteratorAt(held);
    auto version = versions.iteratorAt(held);
    auto depth = depths.iteratorAt(held);
    auto whole = wholeLists.iteratorAt(held);
    for (size_t i = held; i < end; ++i, ++layer, ++version, ++depth, ++whole) {
        if (const auto marks = unopened.find(layer->get()); marks != unopened.end()) {
            for (auto mark = marks->second.begin(); mark != marks->second.end(); ++mark) {
                if (*mark == leftOutMark)
                    return false;
            }
        }
        const uint32_t moved = *depth - oldDepth + newDepth;
        part.layers.push_back(*layer);
        part.versions.push_back(*version);
        part.depths.push_back(moved);
        part.wholeLists.push_back(*whole);
        part.nested += moved > 1 ? 1 : 0;
    }
    // The layer listing it: the nearest shallower one before it; the
    // listing of the layer's identifier there that takes a place.
    size_t owner = held;
    do {
        --owner;
    } while (depths[owner] >= oldDepth);
    const SdfLayer* lister = layers[owner].get();
    const SdfLayer::SubLayerList& list = lister->SubLayerPaths();
    const UnopenedMarks* marks = nullptr;
    if (!wholeLists[owner]) {
        const auto found = unopened.find(lister);
        if (found == unopened.end())
            return false;
        marks = &found->second;
    }
    // The edited list's marks are those before the listing put in.
    const bool edited = owner == at;
    if (marks && marks->size() + (edited ? 1 : 0) != list.size())
        return false;
    const TfToken identifier(layers[held]->GetIdentifier());
    for (size_t from = 0;;) {
        const size_t listing = list.positionOf(identifier, from, 0);
        if (listing == SdfLayer::SubLayerList::npos)
            return false;
        from = listing + 1;
        if (edited && listing == index)
            continue;
        const size_t was = edited && listing > index ? listing - 1 : listing;
        if (!marks || (*marks)[was] == 0) {
            step->ownerListing = listing;
            break;
        }
    }
    step->moved = true;
    step->movedFrom = held;
    step->ownerAt = owner;
    return true;
}

void LayerStack::takeMove(const SublayerStep& step)
{
    const LayerStack& part = step.part;
    const size_t from = step.movedFrom;
    const size_t to = from + part.layers.size();
    auto depth = depths.iteratorAt(from);
    for (size_t i = from; i < to; ++i, ++depth)
        nested -= *depth > 1 ? 1 : 0;
    layers.erase(from, to);
    versions.erase(from, to);
    depths.erase(from, to);
    wholeLists.erase(from, to);
    layers.insert(step.position, part.layers.begin(), part.layers.end());
    versions.insert(step.position, part.versions.begin(), part.versions.end());
    depths.insert(step.position, part.depths.begin(), part.depths.end());
    wholeLists.insert(step.position, part.wholeLists.begin(), part.wholeLists.end());
    nested += part.nested;
    repeats = true;
    // The listing that held it meets it again now, and is left out.
    const size_t ownerAt = step.ownerAt >= step.position ? step.ownerAt + part.layers.size() : step.ownerAt;
    const SdfLayer* owner = layers[ownerAt].get();
    auto marks = unopened.find(owner);
    if (marks == unopened.end()) {
        marks = unopened.emplace(owner, UnopenedMarks()).first;
        marks->second.assignDefault(owner->GetNumSubLayerPaths());
        wholeLists.set(ownerAt, false);
    }
    marks->second.set(step.ownerListing, leftOutMark);
    countLeftOut(part.layers.front().get(), true);
}

bool LayerStack::placeMadeLayer(const SdfLayerRefPtr& made, MadeLayerStep* step) const
{
    const PrimSpecData* top = made ? made->GetPrimData(SdfPath::AbsoluteRootPath()) : nullptr;
    if (!made || holds(made.get()) || made->GetNumSubLayerPaths() != 0 || (top && !top->children.empty())
        || !made->GetArcSites().empty() || !current())
        return false;
    // The identifier opened no layer where it was listed, so each list
    // naming it has marks.
    const TfToken identifier(made->GetIdentifier());
    const SdfLayer* lister = nullptr;
    size_t index = 0;
    for (const auto& [layer, marks] : unopened) {
        countCompositionWork();
        const SdfLayer::SubLayerList& list = layer->SubLayerPaths();
        const size_t first = list.positionOf(identifier);
        if (first == SdfLayer::SubLayerList::npos)
            continue;
        // Listed twice: which listing takes it is the stack's order.
        if (lister || list.positionOf(identifier, first + 1, 0) != SdfLayer::SubLayerList::npos)
            return false;
        lister = layer;
        index = first;
    }
    if (!lister)
        return false;
    const size_t at = indexOf(lister);
    if (at == layers.size())
        return false;
    const UnopenedMarks& marks = unopened.at(lister);
    if (marks.size() != lister->GetNumSubLayerPaths() || marks[index] != unopenedMark)
        return false;
    // Its place among the lister's sublayers: after those of the listings
    // before it that took a place.
    const size_t position =
        sublayerPlace(at, index - marks.weightBefore(index), marks.size() - marks.weightBefore(marks.size()));
    if (position == noPlace)
        return false;
    step->made = made;
    step->lister = lister;
    step->at = at;
    step->index = index;
    step->position = position;
    return true;
}

bool LayerStack::takeMadeLayer(const MadeLayerStep& step)
{
    const TfToken identifier(step.made->GetIdentifier());
    forget(identifier);
    if (!noAwaitedOpens()) {
        await(identifier);
        return false;
    }
    LayerStack part;
    part.append(step.made, depths[step.at] + 1);
    insertPart(step.position, part);
    // The listing takes a place now; a list all of whose listings do is
    // whole.
    const auto marks = unopened.find(step.lister);
    marks->second.set(step.index, 0);
    if (marks->second.weightBefore(marks->second.size()) == 0) {
        unopened.erase(marks);
        wholeLists.set(step.at, true);
    }
    return true;
}

} // namespace Ptv::Usd::Detail
