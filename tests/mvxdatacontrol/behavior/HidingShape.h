#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class ContentObjectBase;
class Package;
} // namespace Ptv::MVXData::Content

namespace BehaviorTest {

/// One edit of a package holding the item an instance's path or a caller's
/// URL names (the only item of its name at the start) and a folder or a
/// resource of the same name (the hider): a URL names the package's first
/// item of a name, whatever its kind, so the item is named only while no
/// hider stands before it.
struct HidingShape
{
    enum class Edit
    {
        /// A hider made before the item.
        HiderMadeFirst,
        /// The item, behind the hider, moved before it.
        ItemMovedFirst,
        /// The item moved after the hider behind it.
        ItemMovedAfter,
        /// The hider before the item renamed away from the name.
        HiderRenamedAway,
        /// The hider before the item removed.
        HiderRemoved,
    };

    const char* name;
    /// The hider is a resource (else a folder).
    bool resource;
    Edit edit;

    /// The shapes: each edit with a folder, some with a resource.
    static const std::vector<HidingShape>& all();
    /// Whether a hider stands in the package before the edit, and where.
    bool hiderAtStart() const { return edit != Edit::HiderMadeFirst; }
    bool hiderFirstAtStart() const { return edit != Edit::HiderMadeFirst && edit != Edit::ItemMovedAfter; }
    /// Whether the URL names the item before and after the edit.
    bool namedBefore() const { return !hiderFirstAtStart(); }
    bool namedAfter() const { return edit != Edit::HiderMadeFirst && edit != Edit::ItemMovedAfter; }

    /// Makes the hider of the item's identifier in the package, just before
    /// or after the item as the shape wants it at the start (nothing for
    /// `HiderMadeFirst`).
    Ptv::Data::BaseObject* prepare(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Package& package,
                                   Ptv::MVXData::Content::ContentObjectBase& item) const;
    /// Makes the shape's edit; the hider is the one `prepare` made.
    void run(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Package& package,
             Ptv::MVXData::Content::ContentObjectBase& item, Ptv::Data::BaseObject* hider) const;
    /// Checks what follows after the shape's edit, its undo and its redo
    /// through `expect` (whether the URL names the item then, and when);
    /// `undo` and `redo` take the edit back and make it again, and a false
    /// answer fails the check there.
    void expectThroughUndoAndRedo(const std::function<bool()>& undo, const std::function<bool()>& redo,
                                  const std::function<void(bool named, const char* when)>& expect) const;
};

} // namespace BehaviorTest
