#include "platform/usd/VtDictionary.h"

#include <utility>
#include <vector>

namespace Ptv::Usd {

namespace {

std::vector<std::string> splitKeyPath(const std::string& keyPath)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t colon = keyPath.find(':', start);
        parts.push_back(keyPath.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return parts;
}

const VtDictionary* nestedDictionary(const VtValue& value)
{
    return value.IsHolding<VtDictionary>() ? &value.UncheckedGet<VtDictionary>() : nullptr;
}

/// Copies of the dictionaries along the key path (below `top`, down to the
/// one holding the path's last key), each held by the one before; a missing
/// one is made empty, or ends the walk with false when `makeMissing` is
/// false. Copies share the values they hold.
bool copiesAlong(const VtDictionary& top, const std::vector<std::string>& parts, bool makeMissing,
                 std::vector<VtDictionary>* chain)
{
    chain->reserve(parts.size() - 1);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const VtDictionary& holder = i == 0 ? top : chain->back();
        const auto found = holder.find(parts[i]);
        const VtDictionary* nested = found == holder.end() ? nullptr : nestedDictionary(found->second);
        if (!nested && !makeMissing)
            return false;
        chain->push_back(nested ? *nested : VtDictionary());
    }
    return true;
}

} // namespace

VtDictionary::~VtDictionary()
{
    // The maps of nested dictionaries that nothing else shares are taken
    // out before their holders go, so that freeing a deep nesting takes a
    // list rather than a frame per level.
    if (m_map.empty())
        return;
    std::vector<Map> pending;
    pending.push_back(std::move(m_map));
    while (!pending.empty()) {
        Map map = std::move(pending.back());
        pending.pop_back();
        for (auto& [key, value] : map) {
            if (VtDictionary* nested = value.GetMutableIfUnshared<VtDictionary>(); nested && !nested->m_map.empty())
                pending.push_back(std::move(nested->m_map));
        }
    }
}

bool operator==(const VtDictionary& a, const VtDictionary& b)
{
    // Pairs of nested dictionaries still to compare, rather than recursion.
    std::vector<std::pair<const VtDictionary*, const VtDictionary*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (left->size() != right->size())
            return false;
        for (auto l = left->begin(), r = right->begin(); l != left->end(); ++l, ++r) {
            if (l->first != r->first)
                return false;
            const VtDictionary* nestedLeft = nestedDictionary(l->second);
            const VtDictionary* nestedRight = nestedDictionary(r->second);
            if (nestedLeft && nestedRight) {
                if (nestedLeft != nestedRight)
                    pending.emplace_back(nestedLeft, nestedRight);
            } else if (l->second != r->second) {
                return false;
            }
        }
    }
    return true;
}

const VtValue* VtDictionary::GetValueAtPath(const std::string& keyPath) const
{
    const std::vector<std::string> parts = splitKeyPath(keyPath);
    const VtDictionary* current = this;
    for (size_t i = 0; i < parts.size(); ++i) {
        auto found = current->find(parts[i]);
        if (found == current->end())
            return nullptr;
        if (i + 1 == parts.size())
            return &found->second;
        if (!found->second.IsHolding<VtDictionary>())
            return nullptr;
        current = &found->second.UncheckedGet<VtDictionary>();
    }
    return nullptr;
}

void VtDictionary::SetValueAtPath(const std::string& keyPath, const VtValue& value)
{
    // Copies of the dictionaries along the path (held values do not
    // change), set at the end and put back from the deepest up.
    const std::vector<std::string> parts = splitKeyPath(keyPath);
    std::vector<VtDictionary> chain;
    copiesAlong(*this, parts, true, &chain);
    VtValue put = value;
    for (size_t i = parts.size() - 1; i > 0; --i) {
        chain[i - 1][parts[i]] = std::move(put);
        put = VtValue(std::move(chain[i - 1]));
    }
    (*this)[parts.front()] = std::move(put);
}

void VtDictionary::EraseValueAtPath(const std::string& keyPath)
{
    const std::vector<std::string> parts = splitKeyPath(keyPath);
    std::vector<VtDictionary> chain;
    if (!copiesAlong(*this, parts, false, &chain))
        return; // nothing there
    VtDictionary& last = chain.empty() ? *this : chain.back();
    if (last.erase(parts.back()) == 0)
        return;
    // Back up from the deepest: a dictionary left empty goes as well.
    for (size_t i = parts.size() - 1; i > 0; --i) {
        VtDictionary& holder = i == 1 ? *this : chain[i - 2];
        if (chain[i - 1].empty())
            holder.erase(parts[i - 1]);
        else
            holder[parts[i - 1]] = VtValue(std::move(chain[i - 1]));
    }
}

VtDictionary VtDictionaryOverRecursive(const VtDictionary& strong, const VtDictionary& weak)
{
    // One frame per nesting level being merged, finished deepest first.
    struct Frame
    {
        const VtDictionary* strong;
        VtDictionary result;
        VtDictionary::const_iterator next;
        /// The key of this frame's result in the frame below.
        std::string key;
    };
    std::vector<Frame> frames;
    frames.push_back(Frame{&strong, weak, strong.begin(), std::string()});
    while (true) {
        Frame& frame = frames.back();
        if (frame.next == frame.strong->end()) {
            if (frames.size() == 1)
                return std::move(frame.result);
            VtValue merged(std::move(frame.result));
            const std::string key = std::move(frame.key);
            frames.pop_back();
            frames.back().result[key] = std::move(merged);
            continue;
        }
        const auto& [key, value] = *frame.next++;
        const auto found = frame.result.find(key);
        const VtDictionary* nestedStrong = nestedDictionary(value);
        const VtDictionary* nestedWeak = found == frame.result.end() ? nullptr : nestedDictionary(found->second);
        if (nestedStrong && nestedWeak) {
            VtDictionary weaker = *nestedWeak;
            frames.push_back(Frame{nestedStrong, std::move(weaker), nestedStrong->begin(), key});
        } else {
            frame.result[key] = value;
        }
    }
}

void VtWriteNestedValue(std::ostream& out, const VtValue& value,
                        const std::function<void(std::ostream&, const std::string& key, const VtValue&)>& writeKey,
                        const std::function<void(std::ostream&, const VtValue&)>& writeLeaf)
{
    struct Frame
    {
        const VtDictionary* dictionary;
        VtDictionary::const_iterator next;
    };
    const auto open = [&out](std::vector<Frame>& frames, const VtDictionary& dictionary) {
        out << '{';
        frames.push_back(Frame{&dictionary, dictionary.begin()});
    };
    const VtDictionary* top = nestedDictionary(value);
    if (!top) {
        writeLeaf(out, value);
        return;
    }
    std::vector<Frame> frames;
    open(frames, *top);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.dictionary->end()) {
            out << '}';
            frames.pop_back();
            continue;
        }
        if (frame.next != frame.dictionary->begin())
            out << ", ";
        const auto& [key, entry] = *frame.next++;
        writeKey(out, key, entry);
        if (const VtDictionary* nested = nestedDictionary(entry))
            open(frames, *nested); // may move `frame`
        else
            writeLeaf(out, entry);
    }
}

std::ostream& operator<<(std::ostream& out, const VtDictionary& dictionary)
{
    VtWriteNestedValue(
        out, VtValue(dictionary),
        [](std::ostream& o, const std::string& key, const VtValue&) { o << '"' << key << "\": "; },
        [](std::ostream& o, const VtValue& leaf) { leaf.Print(o); });
    return out;
}

} // namespace Ptv::Usd
