#pragma once

#include "platform/usd/InternedReference.h"
#include "platform/usd/TfToken.h"

#include <cstddef>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace Ptv::Usd {

namespace Detail {

/// Takes the last reference of a path node away (under the table's lock,
/// since a lookup may take a new one meanwhile), and those of its ancestors
/// that only it held.
void releasePathNode(const InternedCount* node);

/// The nodes in the path table, the two roots left out.
size_t pathTableSize();

/// What a path reads of its node without a call: the count and the hash.
struct PathNodeHead : InternedCount
{
    /// Made of the parent's hash, the kind and the name's text: what is
    /// filed by paths is laid out alike in every run, wherever the nodes
    /// were allocated.
    size_t hash = 0;
};

} // namespace Detail

/// A path in a USD namespace: the absolute root "/", prims ("/World/Geo"),
/// properties ("/World/Geo.visibility", names may hold ':'), and relative
/// paths ("Geo/Mesh", ".", "../Other"). Paths are interned: copies are one
/// counted pointer and equal paths share one node, which holds its parent
/// node and its last element's name only (its text is made when first asked
/// for). Nodes that no path holds any more are freed. A text that is not a
/// valid path gives the empty path.
class SdfPath
{
public:
    struct Node;

    SdfPath() = default;
    explicit SdfPath(const std::string& text);
    explicit SdfPath(const char* text)
        : SdfPath(std::string(text ? text : ""))
    {
    }

    static const SdfPath& EmptyPath();
    static const SdfPath& AbsoluteRootPath();
    static const SdfPath& ReflexiveRelativePath();

    bool IsEmpty() const { return m_node.get() == nullptr; }
    bool IsAbsolutePath() const;
    bool IsAbsoluteRootPath() const;
    bool IsAbsoluteRootOrPrimPath() const;
    /// A prim path ("/A", "A/B"), also "." and "..".
    bool IsPrimPath() const;
    bool IsRootPrimPath() const;
    bool IsPropertyPath() const;
    bool IsPrimPropertyPath() const { return IsPropertyPath(); }

    const std::string& GetString() const;
    std::string GetAsString() const { return GetString(); }
    const char* GetText() const { return GetString().c_str(); }
    TfToken GetAsToken() const { return TfToken(GetString()); }
    /// The last element's name (a property's name for a property path).
    const std::string& GetName() const { return GetNameToken().GetString(); }
    const TfToken& GetNameToken() const;
    /// The last element as written in the path text (".name" for a property).
    std::string GetElementString() const;
    size_t GetPathElementCount() const;

    SdfPath GetParentPath() const;
    /// The prim path of a property path; the path itself otherwise.
    SdfPath GetPrimPath() const;
    SdfPath GetAbsoluteRootOrPrimPath() const { return GetPrimPath(); }
    /// This path and its ancestors, root-most first, the absolute root left out.
    std::vector<SdfPath> GetPrefixes() const;
    bool HasPrefix(const SdfPath& prefix) const;
    SdfPath GetCommonPrefix(const SdfPath& other) const;

    /// A child prim path; empty when the name is not an identifier or this
    /// is not a prim path.
    SdfPath AppendChild(const TfToken& name) const;
    /// A property path; empty when the name is not a namespaced identifier
    /// or this is not a prim path.
    SdfPath AppendProperty(const TfToken& name) const;
    /// Appends one element given as text ("name" or ".name").
    SdfPath AppendElementString(const std::string& element) const;
    SdfPath AppendElementToken(const TfToken& element) const { return AppendElementString(element.GetString()); }
    /// Appends a relative path (".." elements climb); empty for an absolute
    /// or empty suffix.
    SdfPath AppendPath(const SdfPath& suffix) const;
    SdfPath ReplaceName(const TfToken& name) const;
    /// The path with a leading `oldPrefix` replaced by `newPrefix`; the path
    /// itself when it does not start with `oldPrefix`.
    SdfPath ReplacePrefix(const SdfPath& oldPrefix, const SdfPath& newPrefix) const;
    /// This absolute path seen from the anchor (".", "B/C", "../X").
    SdfPath MakeRelativePath(const SdfPath& anchor) const;
    SdfPath MakeAbsolutePath(const SdfPath& anchor) const;

    /// A letter or underscore followed by letters, digits or underscores.
    static bool IsValidIdentifier(const std::string& name);
    /// Identifiers joined by ':'.
    static bool IsValidNamespacedIdentifier(const std::string& name);

    /// A hash of the path's text (not of its node's address), so that what
    /// is filed by paths is laid out alike in every run.
    size_t GetHash() const
    {
        const Detail::InternedCount* node = m_node.get();
        return node ? static_cast<const Detail::PathNodeHead*>(node)->hash : 0;
    }
    struct Hash
    {
        size_t operator()(const SdfPath& path) const { return path.GetHash(); }
    };

    friend bool operator==(const SdfPath& a, const SdfPath& b) { return a.m_node.get() == b.m_node.get(); }
    friend bool operator!=(const SdfPath& a, const SdfPath& b) { return !(a == b); }
    /// Orders as the texts order: a path comes right before its descendants,
    /// which come before any other path ordering after it. Compares the
    /// elements below the common prefix, without making texts.
    friend bool operator<(const SdfPath& a, const SdfPath& b) { return a != b && a.less(b); }
    friend bool operator>(const SdfPath& a, const SdfPath& b) { return b < a; }
    friend bool operator<=(const SdfPath& a, const SdfPath& b) { return !(b < a); }
    friend bool operator>=(const SdfPath& a, const SdfPath& b) { return !(a < b); }

private:
    struct Adopt
    {
    };
    /// A path holding a new reference to the node.
    explicit SdfPath(const Node* node);
    /// A path taking over a reference already counted for it.
    SdfPath(const Node* node, Adopt);
    const Node* node() const;
    bool less(const SdfPath& other) const;

    Detail::InternedReference<Detail::InternedCount, &Detail::releasePathNode> m_node;
};

using SdfPathVector = std::vector<SdfPath>;
using SdfPathSet = std::set<SdfPath>;

std::ostream& operator<<(std::ostream& out, const SdfPath& path);

} // namespace Ptv::Usd

template <>
struct std::hash<Ptv::Usd::SdfPath>
{
    size_t operator()(const Ptv::Usd::SdfPath& path) const { return path.GetHash(); }
};
