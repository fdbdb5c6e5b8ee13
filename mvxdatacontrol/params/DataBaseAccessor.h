#pragma once

#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include <QList>
#include <QString>

#include "data/Attribute.h"
#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXDataControl {

/// Walks of data trees by the element and attribute names of their members:
/// searches by name with subtrees admitted or left out by name, replacement
/// of texts in every string attribute of a subtree as undoable changes, a
/// post-order walk over tracked boxes, and the collection of the string
/// attributes that name a package dependency. All functions are static.
class DataBaseAccessor
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;
    using TextAttribute = Ptv::Data::Attribute<std::string>;
    using TextAttributeBox = Ptv::Data::DataPointerBox<TextAttribute>;
    using Replacements = std::list<std::pair<QString, QString>>;
    using BoxFunction = std::function<bool(const ObjectBox&)>;

    /// Depth-first search, the start object first, for an object whose name
    /// is one of `names` and that the predicate accepts. An object (with all
    /// that lies below it) is left out when `allowed` is not empty and does
    /// not hold its name, when `excluded` holds its name, or, with
    /// `packageFilter`, when it is a package whose package listener has its
    /// active bit clear. True when an object was found.
    static bool findMetaData(const std::function<bool(Ptv::Data::BaseObject&)>& predicate,
                             const std::vector<QString>& names, Ptv::Data::BaseObject& object,
                             const std::vector<QString>& allowed, const std::vector<QString>& excluded,
                             bool packageFilter);
    static bool findMetaData(const std::function<bool(const Ptv::Data::BaseObject&)>& predicate,
                             const std::vector<QString>& names, const Ptv::Data::BaseObject& object,
                             const std::vector<QString>& allowed, const std::vector<QString>& excluded,
                             bool packageFilter);

    /// In every non-empty string attribute of the subtree, applies the pairs
    /// (text to find, replacement) in order: a pair applies when the value
    /// equals its text, or, with `partial`, contains it; every occurrence is
    /// then replaced, with one undo record per applying pair. A pair with an
    /// empty text to find applies nowhere. Packages whose listener has its
    /// active bit clear are skipped. Runs inside the caller's modification.
    /// Replacements a package cannot store (`isStorableText`) are refused,
    /// with the reason on the log: nothing changes.
    static void replaceMetaDataValue(Ptv::Data::ModificationContext& context, const Replacements& replacements,
                                     Ptv::Data::BaseObject& object, bool partial);

    /// Post-order walk: the function sees every descendant of the boxed
    /// object before the object. The first false ends the whole walk with
    /// false.
    static bool sRecForAllChildren(const ObjectBox& box, const BoxFunction& function);

    /// Appends, in post-order, every string attribute of the subtree whose
    /// value differs from its default and names a package dependency (a
    /// "dependency" query item other than 0). Always true.
    static bool collectDependencyUrlAttributes(const ObjectBox& box, QList<TextAttributeBox>& list);
};

} // namespace Ptv::MVXDataControl
