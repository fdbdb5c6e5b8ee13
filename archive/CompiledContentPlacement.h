#pragma once

#include <memory>
#include <unordered_map>

#include <QString>
#include <QStringList>

namespace boost {
class any;
}

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXData::Content {
class ContentObjectBase;
class ParamInput;
} // namespace Ptv::MVXData::Content

/// Placement of the content read from compiled assemblies: new items go
/// into a package or folder with a fresh uid and an identifier unique among
/// their siblings, folders named by an item's path are found or made, and
/// typed values become graph input defaults. Nothing here records undo
/// items or sends data messages: the content is built before it is loaded.
namespace Ptv::MVXDataControl {

/// Gives the item a uid no item of the destination's package holds and an
/// identifier no item of the destination holds (its own identifier, then
/// "_1", "_2", ... appended to it), and appends it to the destination's
/// items. The destination is a package or a folder; the item a graph,
/// folder or resource, which the destination takes over.
void addWithUniqueIdentifier(Ptv::Data::BaseObject& destination, Ptv::MVXData::Content::ContentObjectBase* item);

/// The container in which the item named by the last of the segments
/// belongs, below `start` (a package or folder): every other segment names
/// a folder, found by identifier or created. A segment naming an item that
/// is not a folder ends the walk there.
Ptv::Data::BaseObject* findOrCreateFolders(Ptv::Data::BaseObject& start, const QStringList& segments);

/// Places many items as the two functions above do, each container's
/// identifiers gathered once, when an item first goes into it or through
/// it, and kept as items are added: placing N items into one folder costs
/// in proportion to N, not N times its items. The containers are known by
/// their address: it serves while the content being built is the only
/// change made to them (one import), and `clear` forgets them.
class ContentPlacement
{
public:
    ContentPlacement();
    ~ContentPlacement();
    ContentPlacement(const ContentPlacement&) = delete;
    ContentPlacement& operator=(const ContentPlacement&) = delete;

    /// As `addWithUniqueIdentifier`.
    void add(Ptv::Data::BaseObject& destination, Ptv::MVXData::Content::ContentObjectBase* item);
    /// As `findOrCreateFolders`.
    Ptv::Data::BaseObject* findOrCreateFolders(Ptv::Data::BaseObject& start, const QStringList& segments);
    /// Forgets every container.
    void clear();

private:
    struct Container;
    Container* containerOf(Ptv::Data::BaseObject& destination);
    std::unordered_map<const Ptv::Data::BaseObject*, std::unique_ptr<Container>> m_containers;
};

/// Stores the value as the input's default, as constant value class T
/// (ConstantValueInt1..4, ConstantValueFloat1..4, ConstantValueString,
/// ConstantValueBool). A colour (for Float3 and Float4) also sets the
/// input's spot colour members. Throws boost::bad_any_cast, leaving the
/// input unchanged, for a value of another type.
template <typename T>
bool setTypedDefaultValue(Ptv::MVXData::Content::ParamInput& input, const boost::any& value);

} // namespace Ptv::MVXDataControl
