#include "platform/usd/SdfPath.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace Ptv::Usd {

struct SdfPath::Node
{
    enum Kind
    {
        AbsoluteRoot,
        ReflexiveRoot,
        Parent,
        Prim,
        Property
    };

    const Node* parent = nullptr;
    Kind kind = AbsoluteRoot;
    TfToken name;
    bool absolute = false;
    size_t elementCount = 0;
    std::string text;
};

namespace {

using PathNode = SdfPath::Node;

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

struct PathNodeTable
{
    std::mutex mutex;
    std::unordered_map<PathNodeKey, std::unique_ptr<PathNode>, PathNodeKeyHash> nodes;
    PathNode absoluteRoot;
    PathNode reflexiveRoot;

    PathNodeTable()
    {
        absoluteRoot.kind = PathNode::AbsoluteRoot;
        absoluteRoot.absolute = true;
        absoluteRoot.text = "/";
        reflexiveRoot.kind = PathNode::ReflexiveRoot;
        reflexiveRoot.text = ".";
        reflexiveRoot.name = TfToken(".");
    }
};

PathNodeTable& pathNodeTable()
{
    static auto* table = new PathNodeTable(); // kept until exit: paths may outlive static destruction
    return *table;
}

std::string childText(const PathNode* parent, PathNode::Kind kind, const std::string& name)
{
    if (kind == PathNode::Parent)
        return parent->kind == PathNode::ReflexiveRoot ? std::string("..") : parent->text + "/..";
    if (kind == PathNode::Property)
        return (parent->kind == PathNode::ReflexiveRoot ? std::string() : parent->text) + "." + name;
    switch (parent->kind) {
    case PathNode::AbsoluteRoot:
        return "/" + name;
    case PathNode::ReflexiveRoot:
        return name;
    default:
        return parent->text + "/" + name;
    }
}

/// The interned node of that parent, kind and name; null when it does not
/// exist yet and `isValidName` refuses the name.
const PathNode* internPathNode(const PathNode* parent, PathNode::Kind kind, const TfToken& name,
                               bool (*isValidName)(const std::string&) = nullptr)
{
    PathNodeTable& table = pathNodeTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto& slot = table.nodes[PathNodeKey{parent, kind, name}];
    if (!slot) {
        // Names are checked once, when their node is made.
        if (isValidName && !isValidName(name.GetString())) {
            table.nodes.erase(PathNodeKey{parent, kind, name});
            return nullptr;
        }
        slot = std::make_unique<PathNode>();
        slot->parent = parent;
        slot->kind = kind;
        slot->name = kind == PathNode::Parent ? TfToken("..") : name;
        slot->absolute = parent->absolute;
        slot->elementCount = parent->elementCount + 1;
        slot->text = childText(parent, kind, name.GetString());
    }
    return slot.get();
}

bool isIdentifierStart(char c)
{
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
    while (node && node->kind != PathNode::AbsoluteRoot && node->kind != PathNode::ReflexiveRoot) {
        chain.push_back(node);
        node = node->parent;
    }
    return std::vector<const PathNode*>(chain.rbegin(), chain.rend());
}

const PathNode* ancestorAtCount(const PathNode* node, size_t count)
{
    while (node && node->elementCount > count)
        node = node->parent;
    return node;
}

} // namespace

SdfPath::SdfPath(const std::string& text)
{
    if (text.empty())
        return;
    PathNodeTable& table = pathNodeTable();
    const PathNode* node = nullptr;
    size_t pos = 0;
    if (text[0] == '/') {
        node = &table.absoluteRoot;
        pos = 1;
        if (text.size() == 1) {
            m_node = node;
            return;
        }
    } else {
        node = &table.reflexiveRoot;
        if (text == ".") {
            m_node = node;
            return;
        }
        while (text.compare(pos, 2, "..") == 0 && (pos + 2 == text.size() || text[pos + 2] == '/')) {
            node = internPathNode(node, PathNode::Parent, TfToken());
            pos += 2;
            if (pos == text.size()) {
                m_node = node;
                return;
            }
            ++pos;
        }
    }
    while (pos < text.size()) {
        if (text[pos] == '.') {
            const std::string property = text.substr(pos + 1);
            if (!IsValidNamespacedIdentifier(property))
                return;
            m_node = internPathNode(node, PathNode::Property, TfToken(property));
            return;
        }
        size_t end = pos;
        while (end < text.size() && isIdentifierChar(text[end]))
            ++end;
        const std::string name = text.substr(pos, end - pos);
        if (!IsValidIdentifier(name))
            return;
        node = internPathNode(node, PathNode::Prim, TfToken(name));
        pos = end;
        if (pos < text.size() && text[pos] == '/') {
            ++pos;
            if (pos == text.size())
                return; // a trailing slash
        } else if (pos < text.size() && text[pos] != '.') {
            return;
        }
    }
    m_node = node;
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
    return m_node && m_node->absolute;
}

bool SdfPath::IsAbsoluteRootPath() const
{
    return m_node && m_node->kind == Node::AbsoluteRoot;
}

bool SdfPath::IsAbsoluteRootOrPrimPath() const
{
    return m_node && (m_node->kind == Node::AbsoluteRoot || m_node->kind == Node::Prim);
}

bool SdfPath::IsPrimPath() const
{
    return m_node && (m_node->kind == Node::Prim || m_node->kind == Node::ReflexiveRoot || m_node->kind == Node::Parent);
}

bool SdfPath::IsRootPrimPath() const
{
    return m_node && m_node->kind == Node::Prim && m_node->parent->kind == Node::AbsoluteRoot;
}

bool SdfPath::IsPropertyPath() const
{
    return m_node && m_node->kind == Node::Property;
}

const std::string& SdfPath::GetString() const
{
    static const std::string empty;
    return m_node ? m_node->text : empty;
}

const TfToken& SdfPath::GetNameToken() const
{
    static const TfToken empty;
    return m_node ? m_node->name : empty;
}

std::string SdfPath::GetElementString() const
{
    if (!m_node)
        return std::string();
    return m_node->kind == Node::Property ? "." + m_node->name.GetString() : m_node->name.GetString();
}

size_t SdfPath::GetPathElementCount() const
{
    return m_node ? m_node->elementCount : 0;
}

SdfPath SdfPath::GetParentPath() const
{
    if (!m_node || m_node->kind == Node::AbsoluteRoot)
        return SdfPath();
    if (m_node->kind == Node::ReflexiveRoot || m_node->kind == Node::Parent)
        return SdfPath(internPathNode(m_node, Node::Parent, TfToken()));
    return SdfPath(m_node->parent);
}

SdfPath SdfPath::GetPrimPath() const
{
    if (m_node && m_node->kind == Node::Property)
        return SdfPath(m_node->parent);
    return *this;
}

std::vector<SdfPath> SdfPath::GetPrefixes() const
{
    std::vector<SdfPath> prefixes;
    for (const Node* node : nodeChain(m_node))
        prefixes.push_back(SdfPath(node));
    return prefixes;
}

bool SdfPath::HasPrefix(const SdfPath& prefix) const
{
    if (!m_node || !prefix.m_node || prefix.m_node->elementCount > m_node->elementCount)
        return false;
    return ancestorAtCount(m_node, prefix.m_node->elementCount) == prefix.m_node;
}

SdfPath SdfPath::GetCommonPrefix(const SdfPath& other) const
{
    if (!m_node || !other.m_node)
        return SdfPath();
    const size_t count = std::min(m_node->elementCount, other.m_node->elementCount);
    const Node* a = ancestorAtCount(m_node, count);
    const Node* b = ancestorAtCount(other.m_node, count);
    while (a && b && a != b) {
        a = a->parent;
        b = b->parent;
    }
    return a == b ? SdfPath(a) : SdfPath();
}

SdfPath SdfPath::AppendChild(const TfToken& name) const
{
    if (!m_node || m_node->kind == Node::Property)
        return SdfPath();
    return SdfPath(internPathNode(m_node, Node::Prim, name, &SdfPath::IsValidIdentifier));
}

SdfPath SdfPath::AppendProperty(const TfToken& name) const
{
    if (!m_node || m_node->kind == Node::Property || m_node->kind == Node::AbsoluteRoot)
        return SdfPath();
    return SdfPath(internPathNode(m_node, Node::Property, name, &SdfPath::IsValidNamespacedIdentifier));
}

SdfPath SdfPath::AppendElementString(const std::string& element) const
{
    if (!element.empty() && element[0] == '.')
        return AppendProperty(TfToken(element.substr(1)));
    return AppendChild(TfToken(element));
}

SdfPath SdfPath::AppendPath(const SdfPath& suffix) const
{
    if (!m_node || !suffix.m_node || suffix.m_node->absolute)
        return SdfPath();
    SdfPath result = *this;
    for (const Node* node : nodeChain(suffix.m_node)) {
        if (node->kind == Node::Parent)
            result = result.GetParentPath();
        else if (node->kind == Node::Prim)
            result = result.AppendChild(node->name);
        else
            result = result.AppendProperty(node->name);
        if (result.IsEmpty())
            return result;
    }
    return result;
}

SdfPath SdfPath::ReplaceName(const TfToken& name) const
{
    if (!m_node)
        return SdfPath();
    if (m_node->kind == Node::Prim)
        return GetParentPath().AppendChild(name);
    if (m_node->kind == Node::Property)
        return GetParentPath().AppendProperty(name);
    return SdfPath();
}

SdfPath SdfPath::ReplacePrefix(const SdfPath& oldPrefix, const SdfPath& newPrefix) const
{
    if (!HasPrefix(oldPrefix))
        return *this;
    if (newPrefix.IsEmpty())
        return SdfPath();
    std::vector<const Node*> below;
    for (const Node* node = m_node; node != oldPrefix.m_node; node = node->parent)
        below.push_back(node);
    SdfPath result = newPrefix;
    for (auto it = below.rbegin(); it != below.rend() && !result.IsEmpty(); ++it) {
        result = (*it)->kind == Node::Property ? result.AppendProperty((*it)->name) : result.AppendChild((*it)->name);
    }
    return result;
}

SdfPath SdfPath::MakeRelativePath(const SdfPath& anchor) const
{
    if (!m_node || !anchor.m_node)
        return SdfPath();
    if (!m_node->absolute)
        return *this;
    if (!anchor.m_node->absolute)
        return SdfPath();
    const SdfPath common = GetCommonPrefix(anchor);
    SdfPath result = ReflexiveRelativePath();
    for (size_t i = common.m_node->elementCount; i < anchor.m_node->elementCount; ++i)
        result = result.GetParentPath();
    std::vector<const Node*> below;
    for (const Node* node = m_node; node != common.m_node; node = node->parent)
        below.push_back(node);
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
        result = SdfPath(internPathNode(result.m_node, (*it)->kind, (*it)->name));
    }
    return result;
}

SdfPath SdfPath::MakeAbsolutePath(const SdfPath& anchor) const
{
    if (!m_node || m_node->absolute)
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
