/*
 * Keeps paths as chains of interned nodes, each pointing to its parent, with two fixed roots for
 * absolute and relative paths. A table under one mutex holds a single node for a given parent,
 * kind and name, so comparing node addresses compares paths. Parsing and appending go through
 * `internPathNode`, which hands back a node already counted for the caller, and `releasePathNode`
 * frees nodes up the chain when their last count goes. Ancestor queries follow parent and jump
 * links without the lock, because these never change once a node is handed out. Invalid input
 * mostly ends in the empty path, which has no node.
 */
#include "platform/usd/SdfPath.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace Ptv::Usd {

// One element of a path. Apart from the count and the lazily made text, a node is fixed once it is
// interned, so whoever holds a count may read it without the lock.
struct SdfPath::Node : Detail::PathNodeHead
{
    enum Kind
    {
        AbsoluteRoot,
        ReflexiveRoot,
        // A `..` element. These stand only at the front of a relative path, before its prim and
        // property elements.
        Parent,
        Prim,
        Property
    };

    /// Held (counted) by the node.
    const Node* parent = nullptr;
    /// An ancestor for finding ancestors in logarithmic time (the skew
    /// binary jump of the chain to the root); not counted: the parent chain
    /// holds it.
    const Node* jump = nullptr;
    Kind kind = AbsoluteRoot;
    bool absolute = false;
    // Elements below the root: 0 for `/` and `.`, 2 for `../A`, 3 for `/A/B.x`.
    size_t elementCount = 0;
    // For a property, without the leading dot.
    TfToken name;
    /// The text, made when first asked for.
    mutable std::atomic<const std::string*> text{nullptr};

    ~Node() { delete text.load(std::memory_order_acquire); }
};

namespace {

using PathNode = SdfPath::Node;

// Comparing the parent by address is enough because parents are interned too. A node keeps its
// parent counted, so the address cannot be reused while the key is in the table.
struct PathNodeKey
{
    const PathNode* parent;
    int kind;
    TfToken name;
    bool operator==(const PathNodeKey& o) const { return parent == o.parent && kind == o.kind && name == o.name; }
};

struct PathNodeKeyHash
{
    size_t operator()(const PathNodeKey& key) const
    {
        return std::hash<const void*>()(key.parent) * 31 + key.name.Hash() * 7 + static_cast<size_t>(key.kind);
    }
};

// The map holds no counts of its own: an entry lasts as long as something else counts the node.
// The roots are members and do not appear in `nodes`.
struct PathNodeTable
{
    std::mutex mutex;
    std::unordered_map<PathNodeKey, PathNode*, PathNodeKeyHash> nodes;
    PathNode absoluteRoot;
    PathNode reflexiveRoot;

    PathNodeTable()
    {
        for (PathNode* root : {&absoluteRoot, &reflexiveRoot}) {
            root->immortal = true;
            // A root jumps to itself, so code that reads `jump->jump` never meets a null.
            root->jump = root;
        }
        // The roots' hashes seed those of their descendants, so `/A` and `A` start from different
        // values.
        absoluteRoot.hash = 0x9e3779b97f4a7c15ull;
        reflexiveRoot.hash = 0xc2b2ae3d27d4eb4full;
        absoluteRoot.kind = PathNode::AbsoluteRoot;
        absoluteRoot.absolute = true;
        absoluteRoot.text = new std::string("/");
        reflexiveRoot.kind = PathNode::ReflexiveRoot;
        reflexiveRoot.text = new std::string(".");
        reflexiveRoot.name = TfToken(".");
    }
};

PathNodeTable& pathNodeTable()
{
    static auto* table = new PathNodeTable(); // kept until exit: paths may outlive static destruction
    return *table;
}

const TfToken& parentElementName()
{
    static const TfToken* const name = new TfToken("..");
    return *name;
}

/// Mixes a value into a hash (spreading its bits, so that sibling paths
/// fall in different buckets).
size_t combinedHash(size_t hash, size_t value)
{
    // Worked out in 64 bits and narrowed at the end, since a shift by 33 would be undefined on a
    // 32-bit `size_t`.
    uint64_t mixed = uint64_t(hash) ^ (uint64_t(value) + 0x9e3779b97f4a7c15ull + (uint64_t(hash) << 6) + (uint64_t(hash) >> 2));
    mixed ^= mixed >> 33;
    mixed *= 0xff51afd7ed558ccdull;
    mixed ^= mixed >> 33;
    return size_t(mixed);
}

bool isRootKind(const PathNode* node)
{
    return node->kind == PathNode::AbsoluteRoot || node->kind == PathNode::ReflexiveRoot;
}

/// The interned node of that parent, kind and name, with a reference
/// counted for the caller; null when it does not exist yet and `isValidName`
/// refuses the name.
const PathNode* internPathNode(const PathNode* parent, PathNode::Kind kind, const TfToken& name,
                               bool (*isValidName)(const std::string&) = nullptr)
{
    // The name passed for a `..` element is ignored, so callers hand in an empty token.
    const TfToken& stored = kind == PathNode::Parent ? parentElementName() : name;
    PathNodeTable& table = pathNodeTable();
    // Finding, counting and creating happen under one lock. Two threads asking for the same path
    // get the same node, and a node found here cannot be freed before it is counted, because
    // `releasePathNode` drops last counts under this lock.
    std::lock_guard<std::mutex> lock(table.mutex);
    // Puts in a null entry, so one lookup serves both finding and creating. The entry must be
    // filled or erased before the lock is released, as a later lookup would dereference it.
    const auto [slot, made] = table.nodes.try_emplace(PathNodeKey{parent, kind, stored}, nullptr);
    if (!made) {
        slot->second->refs.fetch_add(1, std::memory_order_relaxed);
        return slot->second;
    }
    // Names are checked once, when their node is made.
    if (isValidName && !isValidName(stored.GetString())) {
        table.nodes.erase(slot);
        return nullptr;
    }
    auto* node = new PathNode();
    node->parent = parent;
    // The child's count on its parent, given back when `releasePathNode` climbs from the freed
    // child.
    if (!parent->immortal)
        parent->refs.fetch_add(1, std::memory_order_relaxed);
    node->kind = kind;
    node->name = stored;
    node->absolute = parent->absolute;
    node->elementCount = parent->elementCount + 1;
    // The kind goes into the hash, which keeps the child `/A/b` apart from the property `/A.b`.
    node->hash = combinedHash(parent->hash, stored.Hash() * 31 + static_cast<size_t>(kind));
    const PathNode* up = parent->jump;
    // When the parent's jump and the jump after it are equally long, the new node spans both;
    // otherwise it jumps to its parent. Nodes at counts 1 to 7 so jump to 0, 1, 0, 3, 4, 3 and 0.
    // The length depends on the depth alone, which `commonAncestorAtEqualCount` needs.
    node->jump = !isRootKind(parent) && parent->elementCount - up->elementCount == up->elementCount - up->jump->elementCount
        ? up->jump
        : parent;
    slot->second = node;
    return node;
}

bool isIdentifierStart(char c)
{
    // Plain ranges rather than `isalpha`, so that the answer does not change with the locale.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isIdentifierChar(char c)
{
    return isIdentifierStart(c) || (c >= '0' && c <= '9');
}

/// The nodes from just below the root down to the node, in order.
std::vector<const PathNode*> nodeChain(const PathNode* node)
{
    std::vector<const PathNode*> chain;
    // The root is left out, so a root and a null node both give an empty chain.
    while (node && !isRootKind(node)) {
        chain.push_back(node);
        node = node->parent;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

/// The ancestor (or the node itself) holding `count` elements, through the
/// jumps: logarithmic in the depth.
const PathNode* ancestorAtCount(const PathNode* node, size_t count)
{
    // Jumps unless that would pass the target, else goes up one parent. From count 7 to 4: the
    // jumps of 7 (to 0) and 6 (to 3) go too far, so it steps to 6 and 5, and the jump of 5 lands
    // on 4. A node already at or below `count` is returned as it is.
    while (node && node->elementCount > count)
        node = node->jump->elementCount >= count ? node->jump : node->parent;
    return node;
}

/// The deepest common ancestor of two nodes of one element count.
const PathNode* commonAncestorAtEqualCount(const PathNode* a, const PathNode* b)
{
    while (a != b) {
        // At equal counts both jumps land at equal counts. If they differ, the common ancestor
        // lies above them and both can be taken; if they agree, it may lie below the landing
        // point, so only one parent step is sure not to miss it.
        if (a->jump != b->jump) {
            a = a->jump;
            b = b->jump;
        } else {
            a = a->parent;
            b = b->parent;
        }
    }
    return a;
}

/// The deepest common ancestor of two nodes; null when they have none
/// (an absolute and a relative path).
const PathNode* commonAncestor(const PathNode* a, const PathNode* b)
{
    // Needed for more than the answer: from different roots the walk below would never meet, since
    // each root jumps to itself.
    if (a->absolute != b->absolute)
        return nullptr;
    const size_t count = std::min(a->elementCount, b->elementCount);
    return commonAncestorAtEqualCount(ancestorAtCount(a, count), ancestorAtCount(b, count));
}

/// What a child's element adds to its parent's text in a descendant's text:
/// a separator ("/", "." or none) and the name.
struct ElementText
{
    // `name` is a reference, so an element text is for use only while its node is held.
    const char* separator;
    const std::string& name;

    size_t size() const { return std::char_traits<char>::length(separator) + name.size(); }
    char at(size_t i) const
    {
        const size_t s = std::char_traits<char>::length(separator);
        return i < s ? separator[i] : name[i - s];
    }
};

ElementText elementText(const PathNode* node)
{
    const PathNode* parent = node->parent;
    // Tested before the root case, because a property directly below `.` still needs its dot:
    // `.x`. Below a root no slash is added, as the text of `/` already ends in one. Not for roots
    // themselves, which have no parent to look at.
    if (node->kind == PathNode::Property)
        return {".", node->name.GetString()};
    if (parent->kind == PathNode::AbsoluteRoot || parent->kind == PathNode::ReflexiveRoot)
        return {"", node->name.GetString()};
    return {"/", node->name.GetString()};
}

/// Whether the element texts order `a` first (a text that begins the other
/// orders first).
bool elementLess(const ElementText& a, const ElementText& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Bytes compare as unsigned, as `std::string` compares them.
        const auto ca = static_cast<unsigned char>(a.at(i));
        const auto cb = static_cast<unsigned char>(b.at(i));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

std::string makeText(const PathNode* node)
{
    // `/A/B.x` is put together from "/", "A", "/B" and ".x". An empty chain means the node is a
    // root.
    std::string text = node->absolute ? "/" : "";
    const std::vector<const PathNode*> chain = nodeChain(node);
    if (chain.empty())
        return node->absolute ? text : std::string(".");
    for (const PathNode* element : chain) {
        const ElementText part = elementText(element);
        text += part.separator;
        text += part.name;
    }
    return text;
}

} // namespace

namespace Detail {

// Gives back one count. If `/A/B` loses its last one and `/A` was held by it alone, both are
// freed; if another path holds `/A`, its count only drops by one and the climb stops. Roots end
// the climb without being counted.
void releasePathNode(const InternedCount* counted)
{
    std::vector<const PathNode*> freed;
    {
        PathNodeTable& table = pathNodeTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        // A node freed lets go of its parent: up the chain, without
        // recursion, while each was held by its child alone.
        const auto* node = static_cast<const PathNode*>(counted);
        while (node && !node->immortal && node->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            // Taken out of the table before the lock is released, so no other thread can find a
            // node that is about to be deleted.
            table.nodes.erase(PathNodeKey{node->parent, node->kind, node->name});
            freed.push_back(node);
            node = node->parent;
        }
    }
    // Their names and texts go outside the lock.
    for (const PathNode* node : freed)
        delete node;
}

// Nodes now alive, the two roots not included.
size_t pathTableSize()
{
    PathNodeTable& table = pathNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.nodes.size();
}

} // namespace Detail

SdfPath::SdfPath(const Node* node)
    : m_node(node)
{
}

// Takes over a count the caller already has, as `internPathNode` returns it. Taking another for
// such a node would keep it from ever being freed. Null gives the empty path.
SdfPath::SdfPath(const Node* node, Adopt)
    : m_node(decltype(m_node)::adopt(node))
{
}

const SdfPath::Node* SdfPath::node() const
{
    return static_cast<const Node*>(m_node.get());
}

// Reads leading `..` elements, then prims, then at most one property; `/A/B.x` takes the steps A,
// B and x. The path is assigned only on success, so any early return on malformed text, such as
// `/A/` or `/A//B`, leaves it empty.
SdfPath::SdfPath(const std::string& text)
{
    if (text.empty())
        return;
    PathNodeTable& table = pathNodeTable();
    // The node reached so far; `held` holds it once it is not a root.
    const PathNode* node = nullptr;
    SdfPath held;
    const auto step = [&](PathNode::Kind kind, const TfToken& name) {
        // The new node is interned while `held` still keeps its parent alive. After that the child
        // counts the parent itself, and `held` can move on.
        node = internPathNode(node, kind, name);
        held = SdfPath(node, Adopt{});
    };
    size_t pos = 0;
    if (text[0] == '/') {
        node = &table.absoluteRoot;
        pos = 1;
        if (text.size() == 1) {
            *this = SdfPath(node);
            return;
        }
    } else {
        node = &table.reflexiveRoot;
        if (text == ".") {
            *this = SdfPath(node);
            return;
        }
        while (text.compare(pos, 2, "..") == 0 && (pos + 2 == text.size() || text[pos + 2] == '/')) {
            step(PathNode::Parent, TfToken());
            pos += 2;
            if (pos == text.size()) {
                *this = std::move(held);
                return;
            }
            ++pos;
        }
    }
    while (pos < text.size()) {
        if (text[pos] == '.') {
            // A property ends the path, so the whole rest must be its name: `a:b` passes, `x/y`
            // and `x.y` do not.
            const std::string property = text.substr(pos + 1);
            if (!IsValidNamespacedIdentifier(property))
                return;
            step(PathNode::Property, TfToken(property));
            *this = std::move(held);
            return;
        }
        size_t end = pos;
        while (end < text.size() && isIdentifierChar(text[end]))
            ++end;
        // Empty when no identifier character stands here, as in `//`; the check below refuses that
        // along with a leading digit.
        const std::string name = text.substr(pos, end - pos);
        if (!IsValidIdentifier(name))
            return;
        step(PathNode::Prim, TfToken(name));
        pos = end;
        if (pos < text.size() && text[pos] == '/') {
            ++pos;
            if (pos == text.size())
                return; // a trailing slash
        } else if (pos < text.size() && text[pos] != '.') {
            return;
        }
    }
    *this = SdfPath(node);
}

const SdfPath& SdfPath::EmptyPath()
{
    static const SdfPath empty;
    return empty;
}

const SdfPath& SdfPath::AbsoluteRootPath()
{
    static const SdfPath root(&pathNodeTable().absoluteRoot);
    return root;
}

const SdfPath& SdfPath::ReflexiveRelativePath()
{
    static const SdfPath reflexive(&pathNodeTable().reflexiveRoot);
    return reflexive;
}

bool SdfPath::IsAbsolutePath() const
{
    return node() && node()->absolute;
}

bool SdfPath::IsAbsoluteRootPath() const
{
    return node() && node()->kind == Node::AbsoluteRoot;
}

bool SdfPath::IsAbsoluteRootOrPrimPath() const
{
    return node() && (node()->kind == Node::AbsoluteRoot || node()->kind == Node::Prim);
}

bool SdfPath::IsPrimPath() const
{
    // `.` and `..` count as prim paths, the absolute root does not.
    return node()
        && (node()->kind == Node::Prim || node()->kind == Node::ReflexiveRoot || node()->kind == Node::Parent);
}

bool SdfPath::IsRootPrimPath() const
{
    return node() && node()->kind == Node::Prim && node()->parent->kind == Node::AbsoluteRoot;
}

bool SdfPath::IsPropertyPath() const
{
    return node() && node()->kind == Node::Property;
}

const std::string& SdfPath::GetString() const
{
    static const std::string empty;
    if (!node())
        return empty;
    if (const std::string* text = node()->text.load(std::memory_order_acquire))
        return *text;
    // Built without a lock, so two threads may both make the text; the exchange lets one in, and
    // the loser reads the winner's from `expected`. The reference returned lasts as long as the
    // node.
    auto* made = new std::string(makeText(node()));
    const std::string* expected = nullptr;
    if (!node()->text.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        delete made; // another thread made it first
        return *expected;
    }
    return *made;
}

const TfToken& SdfPath::GetNameToken() const
{
    static const TfToken empty;
    return node() ? node()->name : empty;
}

std::string SdfPath::GetElementString() const
{
    if (!node())
        return std::string();
    // The leading dot is how `AppendElementString` tells a property from a child.
    return node()->kind == Node::Property ? "." + node()->name.GetString() : node()->name.GetString();
}

size_t SdfPath::GetPathElementCount() const
{
    return node() ? node()->elementCount : 0;
}

SdfPath SdfPath::GetParentPath() const
{
    if (!node() || node()->kind == Node::AbsoluteRoot)
        return SdfPath();
    // Above a relative root the path grows: the parent of `A` is `.`, that of `.` is `..`, and
    // that of `..` is `../..`. The absolute root has no parent and gives the empty path.
    if (node()->kind == Node::ReflexiveRoot || node()->kind == Node::Parent)
        return SdfPath(internPathNode(node(), Node::Parent, TfToken()), Adopt{});
    return SdfPath(node()->parent);
}

SdfPath SdfPath::GetPrimPath() const
{
    if (node() && node()->kind == Node::Property)
        return SdfPath(node()->parent);
    return *this;
}

std::vector<SdfPath> SdfPath::GetPrefixes() const
{
    std::vector<SdfPath> prefixes;
    // From shortest to longest and without the root: `/A/B.x` gives `/A`, `/A/B` and `/A/B.x`.
    for (const Node* element : nodeChain(node()))
        prefixes.push_back(SdfPath(element));
    return prefixes;
}

bool SdfPath::HasPrefix(const SdfPath& prefix) const
{
    if (!node() || !prefix.node() || prefix.node()->elementCount > node()->elementCount)
        return false;
    if (prefix.node()->kind == Node::AbsoluteRoot)
        return node()->absolute;
    // Compares whole elements, not text, so `/A` is no prefix of `/AB`. A path is a prefix of
    // itself.
    return ancestorAtCount(node(), prefix.node()->elementCount) == prefix.node();
}

SdfPath SdfPath::GetCommonPrefix(const SdfPath& other) const
{
    if (!node() || !other.node())
        return SdfPath();
    // `/A/B` and `/A/C` give `/A`, `/A` and `/B` give `/`, and `/A` and `A` give the empty path.
    const Node* common = commonAncestor(node(), other.node());
    return common ? SdfPath(common) : SdfPath();
}

bool SdfPath::less(const SdfPath& other) const
{
    if (!node() || !other.node())
        return !node();
    const Node* a = node();
    const Node* b = other.node();
    if (a->absolute != b->absolute)
        return GetString() < other.GetString();
    const Node* common = commonAncestor(a, b);
    if (common == a || common == b)
        return common == a; // an ancestor's text begins its descendant's
    // Below the common prefix the texts differ first in the elements that
    // follow it.
    const size_t below = common->elementCount + 1;
    // Comparing one element from each side gives the order of the full texts, because "." and "/"
    // both sort before identifier characters. `/A.x` comes before `/A/B`, as ".x" sorts before
    // "/B".
    return elementLess(elementText(ancestorAtCount(a, below)), elementText(ancestorAtCount(b, below)));
}

SdfPath SdfPath::AppendChild(const TfToken& name) const
{
    if (!node() || node()->kind == Node::Property)
        return SdfPath();
    // A refused name comes back as null and so as the empty path. Only a name new below this
    // parent is checked.
    return SdfPath(internPathNode(node(), Node::Prim, name, &SdfPath::IsValidIdentifier), Adopt{});
}

SdfPath SdfPath::AppendProperty(const TfToken& name) const
{
    if (!node() || node()->kind == Node::Property || node()->kind == Node::AbsoluteRoot)
        return SdfPath();
    return SdfPath(internPathNode(node(), Node::Property, name, &SdfPath::IsValidNamespacedIdentifier), Adopt{});
}

SdfPath SdfPath::AppendElementString(const std::string& element) const
{
    if (!element.empty() && element[0] == '.')
        return AppendProperty(TfToken(element.substr(1)));
    return AppendChild(TfToken(element));
}

SdfPath SdfPath::AppendPath(const SdfPath& suffix) const
{
    if (!node() || !suffix.node() || suffix.node()->absolute)
        return SdfPath();
    SdfPath result = *this;
    // Applies the suffix element by element, with `..` going up: `/A/B` and `../C` give `/A/C`.
    // Climbing above the absolute root ends in the empty path, as does an element that cannot be
    // appended.
    for (const Node* element : nodeChain(suffix.node())) {
        if (element->kind == Node::Parent)
            result = result.GetParentPath();
        else if (element->kind == Node::Prim)
            result = result.AppendChild(element->name);
        else
            result = result.AppendProperty(element->name);
        if (result.IsEmpty())
            return result;
    }
    return result;
}

SdfPath SdfPath::ReplaceName(const TfToken& name) const
{
    if (!node())
        return SdfPath();
    if (node()->kind == Node::Prim)
        return GetParentPath().AppendChild(name);
    if (node()->kind == Node::Property)
        return GetParentPath().AppendProperty(name);
    return SdfPath();
}

namespace {

/// The last prefix replacements of a thread: a walk down (or up) a deep
/// namespace maps a child (or the parent) of the path it mapped last, which
/// takes one element rather than the whole depth below the prefix.
struct LastReplacement
{
    SdfPath oldPrefix;
    SdfPath newPrefix;
    SdfPath path;
    SdfPath result;
};

LastReplacement& lastReplacement()
{
    // One per thread, so it needs no lock. Its four paths keep their nodes alive until another
    // replacement takes their place or the thread ends.
    thread_local LastReplacement last;
    return last;
}

SdfPath appendElementOf(const SdfPath& parent, const TfToken& name, bool property)
{
    return property ? parent.AppendProperty(name) : parent.AppendChild(name);
}

} // namespace

SdfPath SdfPath::ReplacePrefix(const SdfPath& oldPrefix, const SdfPath& newPrefix) const
{
    if (oldPrefix == newPrefix || !HasPrefix(oldPrefix))
        return *this;
    if (newPrefix.IsEmpty())
        return SdfPath();
    LastReplacement& last = lastReplacement();
    // An empty result is no base to append to or climb from, so it does not count as a match.
    const bool samePrefixes = last.oldPrefix == oldPrefix && last.newPrefix == newPrefix && !last.result.IsEmpty();
    if (samePrefixes) {
        if (last.path == *this)
            return last.result;
        // A child of the path mapped last: with `/A` to `/X` and `/A/B` mapped to `/X/B`, the path
        // `/A/B/C` only needs C appended to `/X/B`.
        if (node() != oldPrefix.node() && node()->parent == last.path.node()) {
            SdfPath result = appendElementOf(last.result, node()->name, node()->kind == Node::Property);
            last.path = *this;
            last.result = result;
            return result;
        }
        // The way back up: the parent of the last path maps to the parent of the last result. The
        // old prefix itself is excluded, as its parent lies outside what is replaced.
        if (last.path.node() != oldPrefix.node() && last.path.node()->parent == node()) {
            last.path = *this;
            last.result = last.result.GetParentPath();
            return last.result;
        }
    }
    std::vector<const Node*> below;
    // Ends at the old prefix for certain, because `HasPrefix` has found it on this chain. The
    // elements are gathered from the bottom up and appended in reverse.
    for (const Node* element = node(); element != oldPrefix.node(); element = element->parent)
        below.push_back(element);
    SdfPath result = newPrefix;
    // Stops once an element cannot be appended: `/A.x` with `/A` replaced by `/` gives the empty
    // path, since the absolute root takes no property.
    for (auto it = below.rbegin(); it != below.rend() && !result.IsEmpty(); ++it)
        result = appendElementOf(result, (*it)->name, (*it)->kind == Node::Property);
    last = LastReplacement{oldPrefix, newPrefix, *this, result};
    return result;
}

SdfPath SdfPath::MakeRelativePath(const SdfPath& anchor) const
{
    if (!node() || !anchor.node())
        return SdfPath();
    if (!node()->absolute)
        return *this;
    if (!anchor.node()->absolute)
        return SdfPath();
    const Node* common = commonAncestor(node(), anchor.node());
    SdfPath result = ReflexiveRelativePath();
    // One `..` for each anchor element below the common ancestor. For `/A/B/C` seen from `/A/D`
    // the common part is `/A`, so one step up and then B and C give `../B/C`.
    for (size_t i = common->elementCount; i < anchor.node()->elementCount; ++i)
        result = result.GetParentPath();
    std::vector<const Node*> below;
    for (const Node* element = node(); element != common; element = element->parent)
        below.push_back(element);
    // The names come from nodes already interned, so they are not checked again.
    for (auto it = below.rbegin(); it != below.rend(); ++it)
        result = SdfPath(internPathNode(result.node(), (*it)->kind, (*it)->name), Adopt{});
    return result;
}

SdfPath SdfPath::MakeAbsolutePath(const SdfPath& anchor) const
{
    // Absolute and empty paths come back unchanged.
    if (!node() || node()->absolute)
        return *this;
    return anchor.AppendPath(*this);
}

bool SdfPath::IsValidIdentifier(const std::string& name)
{
    if (name.empty() || !isIdentifierStart(name[0]))
        return false;
    for (char c : name) {
        if (!isIdentifierChar(c))
            return false;
    }
    return true;
}

bool SdfPath::IsValidNamespacedIdentifier(const std::string& name)
{
    size_t start = 0;
    while (true) {
        const size_t colon = name.find(':', start);
        // Each part between colons must be an identifier: `a:b` passes, while `a::b`, `:a` and
        // `a:` fail on an empty part.
        if (!IsValidIdentifier(name.substr(start, colon == std::string::npos ? std::string::npos : colon - start)))
            return false;
        if (colon == std::string::npos)
            return true;
        start = colon + 1;
    }
}

std::ostream& operator<<(std::ostream& out, const SdfPath& path)
{
    return out << path.GetString();
}

} // namespace Ptv::Usd
