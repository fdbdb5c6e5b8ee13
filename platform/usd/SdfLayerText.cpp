// The text form of a layer (SdfLayer::ExportToString).

#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/SdfFieldKeys.h"
#include "platform/usd/SdfLayer.h"
#include "platform/usd/VtArray.h"
#include "platform/usd/VtDictionary.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace Ptv::Usd {

namespace {

/// A value that is no dictionary.
void writeLayerTextLeaf(std::ostream& out, const VtValue& value)
{
    // Each kind of value has its own delimiters, so the text shows what it was: a token `a` comes
    // out as "a", an asset path as @a@, a path as </a>, and arrays of tokens or asset paths as a
    // bracketed list of these. Whatever is none of these falls to the value's own printing.
    if (value.IsHolding<TfToken>()) {
        out << '"' << value.UncheckedGet<TfToken>().GetString() << '"';
    } else if (value.IsHolding<SdfAssetPath>()) {
        out << '@' << value.UncheckedGet<SdfAssetPath>().GetAssetPath() << '@';
    } else if (value.IsHolding<SdfPath>()) {
        out << '<' << value.UncheckedGet<SdfPath>().GetString() << '>';
    } else if (value.IsHolding<VtArray<TfToken>>()) {
        out << '[';
        bool first = true;
        for (const TfToken& token : value.UncheckedGet<VtArray<TfToken>>()) {
            out << (first ? "" : ", ") << '"' << token.GetString() << '"';
            first = false;
        }
        out << ']';
    } else if (value.IsHolding<VtArray<SdfAssetPath>>()) {
        out << '[';
        bool first = true;
        for (const SdfAssetPath& asset : value.UncheckedGet<VtArray<SdfAssetPath>>()) {
            out << (first ? "" : ", ") << '@' << asset.GetAssetPath() << '@';
            first = false;
        }
        out << ']';
    } else {
        value.Print(out);
    }
}

/// A value; dictionaries, however deep they nest, entry by entry as
/// `<type> "key" = value`.
void writeLayerTextValue(std::ostream& out, const VtValue& value)
{
    VtWriteNestedValue(
        out, value,
        [](std::ostream& o, const std::string& key, const VtValue& entry) {
            o << entry.GetTypeName() << " \"" << key << "\" = ";
        },
        writeLayerTextLeaf);
}

/// Nesting deeper than this is indented as this deep, so that the text of a
/// deep namespace grows with its depth, not with its square.
constexpr int maxIndentDepth = 64;

std::string indentOf(int depth)
{
    // The depth is capped before it is multiplied: depth 3 gives 12 spaces, while 64 and 1000 both
    // give 256. Depths start at 0 and only grow; a negative one would turn into a huge length in
    // the cast.
    return std::string(static_cast<size_t>(std::min(depth, maxIndentDepth)) * 4, ' ');
}

void writeFields(std::ostream& out, const Detail::FieldMap& fields, int depth)
{
    for (const auto& [key, value] : fields) {
        out << indentOf(depth) << key.GetString() << " = ";
        writeLayerTextValue(out, value);
        out << '\n';
    }
}

std::string referenceText(const SdfReference& reference)
{
    // An asset `a.usd` with prim path `/A`, offset 10 and scale 2 becomes `@a.usd@</A> (offset =
    // 10; scale = 2)`. The asset's delimiters are written even around an empty asset path, which
    // gives `@@</A>`.
    std::string text = "@" + reference.GetAssetPath() + "@";
    if (!reference.GetPrimPath().IsEmpty())
        text += "<" + reference.GetPrimPath().GetString() + ">";
    const SdfLayerOffset& offset = reference.GetLayerOffset();
    if (!offset.IsIdentity()) {
        std::ostringstream o;
        // A new stream starts with the global locale, not with that of the stream the text ends up
        // in, so the classic one has to be set here as well. Otherwise a scale of 0.5 could come
        // out with a decimal comma.
        o.imbue(std::locale::classic());
        o << " (offset = " << offset.GetOffset() << "; scale = " << offset.GetScale() << ")";
        text += o.str();
    }
    return text;
}

std::string referenceText(const SdfPayload& payload)
{
    // Goes through a temporary reference with the same three parts, so that payloads and
    // references keep one text form.
    return referenceText(SdfReference(payload.GetAssetPath(), payload.GetPrimPath(), payload.GetLayerOffset()));
}

template <class T>
void writeListOp(std::ostream& out, const SdfListOp<T>& listOp, const char* name, int depth)
{
    // `operation` brings its own trailing space: "prepend " and "references" give `prepend
    // references = [...]`, and the empty operation gives `references = [...]`.
    const auto writeItems = [&](const char* operation, const typename SdfListOp<T>::ItemList& items) {
        out << indentOf(depth) << operation << name << " = [";
        bool first = true;
        for (const T& item : items) {
            out << (first ? "" : ", ") << referenceText(item);
            first = false;
        }
        out << "]\n";
    };
    // An explicit list is written even when it is empty, as `references = []`: it replaces what
    // weaker layers say, which is not the same as saying nothing.
    if (listOp.IsExplicit()) {
        writeItems("", listOp.GetExplicitItems());
        return;
    }
    // Outside the explicit form an empty list changes nothing and gets no line, so an op without
    // keys writes no text at all.
    if (!listOp.GetDeletedItems().empty())
        writeItems("delete ", listOp.GetDeletedItems());
    if (!listOp.GetPrependedItems().empty())
        writeItems("prepend ", listOp.GetPrependedItems());
    if (!listOp.GetAppendedItems().empty())
        writeItems("append ", listOp.GetAppendedItems());
}

void writePaths(std::ostream& out, const SdfPathVector& paths)
{
    // A single path stands without brackets, `</A>`; two give `[</A>, </B>]`, and an empty list
    // gives `[]`.
    if (paths.size() == 1) {
        out << '<' << paths.front().GetString() << '>';
        return;
    }
    out << '[';
    for (size_t i = 0; i < paths.size(); ++i)
        out << (i ? ", " : "") << '<' << paths[i].GetString() << '>';
    out << ']';
}

void writeProperty(std::ostream& out, const TfToken& name, const Detail::PropertySpecData& property, int depth)
{
    const std::string indent = indentOf(depth);
    // Kept in a string because an attribute may need it up to three times: for the declaration,
    // the time samples and the connections.
    std::string head = property.custom ? "custom " : "";
    if (property.variability == SdfVariabilityUniform)
        head += "uniform ";
    if (property.isRelationship) {
        out << indent << head << "rel " << name.GetString();
        // `hasPaths` decides, not the size of the list: a relationship whose list was set but is
        // empty ends in `= []`, one without a list is only declared.
        if (property.hasPaths) {
            out << " = ";
            writePaths(out, property.paths);
        }
    } else {
        head += property.typeName.GetAsToken().GetString() + " " + name.GetString();
        out << indent << head;
        if (!property.defaultValue.IsEmpty()) {
            out << " = ";
            writeLayerTextValue(out, property.defaultValue);
        }
    }
    if (!property.fields.empty()) {
        out << " (\n";
        writeFields(out, property.fields, depth + 1);
        out << indent << ')';
    }
    out << '\n';
    // The samples form a statement of their own after the declaration, one `time: value,` per line
    // with a comma after the last one too.
    if (!property.isRelationship && !property.timeSamples.empty()) {
        out << indent << head << ".timeSamples = {\n";
        for (const auto& [time, value] : property.timeSamples) {
            out << indentOf(depth + 1) << time << ": ";
            writeLayerTextValue(out, value);
            out << ",\n";
        }
        out << indent << "}\n";
    }
    // For an attribute the same `paths` member holds connections, written as a separate `.connect`
    // statement.
    if (!property.isRelationship && property.hasPaths) {
        out << indent << head << ".connect = ";
        writePaths(out, property.paths);
        out << '\n';
    }
}

const char* specifierText(SdfSpecifier specifier)
{
    switch (specifier) {
    case SdfSpecifierDef:
        return "def";
    case SdfSpecifierClass:
        return "class";
    default:
        return "over";
    }
}

/// A prim record and its subtree, depth first, each child after a blank
/// line unless it comes first in a record without properties; with a list
/// of open records rather than recursion: a namespace may be deeper than
/// the stack.
void writePrimTree(std::ostream& out, const SdfLayer& layer, const SdfPath& top)
{
    // A record whose opening brace is written and whose closing brace is still due. `next` is the
    // index of the child to write next; `first` says that nothing stands inside the braces yet.
    struct Open
    {
        SdfPath path;
        int depth;
        std::vector<TfToken> children;
        size_t next = 0;
        bool first = true;
    };
    std::vector<Open> open;
    // Writes the record up to its children and opens it; nothing for a
    // path without a record.
    const auto begin = [&](const SdfPath& path, int depth) {
        const Detail::PrimSpecData* prim = layer.GetPrimData(path);
        if (!prim)
            return;
        const std::string indent = indentOf(depth);
        out << indent << specifierText(prim->specifier) << ' ';
        if (!prim->typeName.IsEmpty())
            out << prim->typeName.GetString() << ' ';
        out << '"' << path.GetName() << '"';
        // `HasKeys` is true for an explicit but empty list, so the parentheses are opened for that
        // as well.
        if (!prim->fields.empty() || prim->references.HasKeys() || prim->payloads.HasKeys()) {
            out << " (\n";
            writeFields(out, prim->fields, depth + 1);
            writeListOp(out, prim->references, "references", depth + 1);
            writeListOp(out, prim->payloads, "payload", depth + 1);
            out << indent << ')';
        }
        out << '\n' << indent << "{\n";
        // Sorts a copy of the names, so the text does not depend on the order the properties are
        // stored in. Children, in contrast, keep their stored order. Each name must have an entry
        // in `properties`, since `at` throws without one.
        std::vector<TfToken> names = prim->propertyOrder.toVector();
        std::sort(names.begin(), names.end(), [](const TfToken& a, const TfToken& b) {
            return TfDictionaryLessThan(a.GetString(), b.GetString());
        });
        for (const TfToken& name : names)
            writeProperty(out, name, prim->properties.at(name), depth + 1);
        open.push_back(Open{path, depth, prim->children.toVector(), 0, names.empty()});
    };
    begin(top, 0);
    while (!open.empty()) {
        Open& record = open.back();
        // With its children done, the record gets the closing brace at its own depth; the parent
        // is then on top again and goes on from its `next`.
        if (record.next == record.children.size()) {
            out << indentOf(record.depth) << "}\n";
            open.pop_back();
            continue;
        }
        if (!record.first)
            out << '\n';
        record.first = false;
        // `next` and `first` are updated before `begin`, whose push onto `open` can invalidate the
        // reference.
        const SdfPath child = record.path.AppendChild(record.children[record.next++]);
        begin(child, record.depth + 1); // may move `record`
    }
}

} // namespace

bool SdfLayer::ExportToString(std::string* result) const
{
    if (!result)
        return false;
    // Numbers in the classic form, whatever locale was made global.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "#kestrune-layer 1.0\n";
    // The root record must exist: `at` throws if it does not.
    const Detail::PrimSpecData& root = m_prims.at(SdfPath::AbsoluteRootPath());
    if (!root.fields.empty() || !m_subLayers.empty()) {
        out << "(\n";
        writeFields(out, root.fields, 1);
        if (!m_subLayers.empty()) {
            out << "    subLayers = [\n";
            size_t i = 0;
            // `i` is raised before the comparison, so each path but the last gets a comma.
            for (const TfToken& path : m_subLayers)
                out << "        @" << path.GetString() << '@' << (++i < m_subLayers.size() ? "," : "") << '\n';
            out << "    ]\n";
        }
        out << ")\n";
    }
    for (const TfToken& name : root.children) {
        out << '\n';
        writePrimTree(out, *this, SdfPath::AbsoluteRootPath().AppendChild(name));
    }
    *result = out.str();
    return true;
}

} // namespace Ptv::Usd
