/*
 * Searches and edits data trees through the shared BranchWalk traversals, with lambdas that decide
 * at each object whether to go deeper, pass over the branch or end the walk. Both searches go
 * through one template, and the text replacement uses the same package test as they do, so an
 * inactive package is closed to it as well. The collection of dependency URLs builds on the
 * post-order walk over boxes, which applies no package test. No state is kept between calls.
 */
#include "mvxdatacontrol/params/DataBaseAccessor.h"

#include <algorithm>

#include "data/BaseObject.h"
#include "data/BranchWalk.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackageListener.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::BaseObject;

namespace {

bool metaNameIn(const std::vector<QString>& names, const QString& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// False for a package that package walks must not enter.
bool metaPackageEntered(const BaseObject& object)
{
    // Objects that are not packages pass, so the test can be put to every object of a walk.
    const auto* package = dynamic_cast<const Ptv::MVXData::Content::Package*>(&object);
    if (!package)
        return true;
    const PackageListener* listener = PackageListener::get(const_cast<Ptv::MVXData::Content::Package*>(package));
    // A package without a listener counts as inactive and is not entered.
    return listener && (listener->flags() & PackageListener::Active) != 0;
}

// Object is BaseObject or const BaseObject, which lets the two public overloads share one walk
// without casting constness away.
template <typename Object, typename Predicate>
bool findMetaDataIn(const Predicate& predicate, const std::vector<QString>& names, Object& top,
                    const std::vector<QString>& allowed, const std::vector<QString>& excluded, bool packageFilter)
{
    using Ptv::Data::BranchWalk;
    // A branch refused by the filters is left out; the first object found
    // ends the walk.
    return !BranchWalk::walk(&top, [&](Object* object) {
        const QString& name = object->xmlName().name;
        // The start object is filtered too, and so is every container on the way down. With only
        // "b" allowed, a search that starts at an "a" ends at once with false, even if a "b" lies
        // directly below it.
        if (!allowed.empty() && !metaNameIn(allowed, name))
            return BranchWalk::Step::Skip;
        if (!excluded.empty() && metaNameIn(excluded, name))
            return BranchWalk::Step::Skip;
        if (packageFilter && !metaPackageEntered(*object))
            return BranchWalk::Step::Skip;
        // The name is tested first, so the predicate runs only on objects with a wanted name; an
        // empty list of names finds nothing.
        if (metaNameIn(names, name) && predicate(*object))
            return BranchWalk::Step::Stop;
        return BranchWalk::Step::Enter;
    });
}

} // namespace

bool DataBaseAccessor::findMetaData(const std::function<bool(BaseObject&)>& predicate,
                                    const std::vector<QString>& names, BaseObject& object,
                                    const std::vector<QString>& allowed, const std::vector<QString>& excluded,
                                    bool packageFilter)
{
    return findMetaDataIn<BaseObject>(predicate, names, object, allowed, excluded, packageFilter);
}

bool DataBaseAccessor::findMetaData(const std::function<bool(const BaseObject&)>& predicate,
                                    const std::vector<QString>& names, const BaseObject& object,
                                    const std::vector<QString>& allowed, const std::vector<QString>& excluded,
                                    bool packageFilter)
{
    return findMetaDataIn<const BaseObject>(predicate, names, object, allowed, excluded, packageFilter);
}

void DataBaseAccessor::replaceMetaDataValue(Ptv::Data::ModificationContext& context,
                                            const Replacements& replacements, BaseObject& object, bool partial)
{
    if (replacements.empty())
        return;
    // A replacement the package cannot store is refused before anything
    // changes: stored, it would fail every later save of the package.
    for (const auto& [from, to] : replacements) {
        // Pairs with an empty text to find are exempt from the check because the loop below never
        // applies them. The check covers the whole list before the walk, so one refused pair also
        // holds back the pairs before it.
        if (!from.isEmpty() && !isStorableText(to)) {
            warnUnstorable(QStringLiteral("The replacement of \"%1\"").arg(from));
            return;
        }
    }
    Ptv::Data::BranchWalk::preOrder(&object, [&](BaseObject* visited) {
        if (!metaPackageEntered(*visited))
            return false;
        auto* attribute = dynamic_cast<TextAttribute*>(visited);
        if (!attribute || attribute->value().empty())
            return true;
        const std::string& stored = attribute->value();
        // The text is a separate copy, so the edits below do not depend on the attribute's string
        // staying unchanged while setValue replaces it.
        QString text = QString::fromUtf8(stored.data(), qsizetype(stored.size()));
        for (const auto& [from, to] : replacements) {
            // An empty text is found between any two characters: splicing
            // the replacement in there is never what is meant.
            if (from.isEmpty())
                continue;
            // Each pair is tested against the result of the pairs before it, so replacements
            // chain: with a to b and then b to c, a stored "a" ends as "c" after two calls of
            // setValue. Without partial, "ab" is not touched by a pair that looks for "a".
            if (text != from && !(partial && text.contains(from, Qt::CaseSensitive)))
                continue;
            // Inserted text is not searched again by the same pair: replacing "a" with "aa" turns
            // "aba" into "aabaa".
            text.replace(from, to, Qt::CaseSensitive);
            attribute->setValue(context, text.toStdString());
        }
        return true;
    });
}

bool DataBaseAccessor::sRecForAllChildren(const ObjectBox& box, const BoxFunction& function)
{
    BaseObject* object = box.get();
    // An empty box is still handed to the function once, and its answer becomes the result.
    if (!object)
        return function(box);
    return Ptv::Data::BranchWalk::postOrder(object, [&function, object, &box](BaseObject* visited) {
        // The start object is passed in the caller's own box; each descendant gets a new box made
        // for the call.
        return function(visited == object ? box : ObjectBox(visited));
    });
}

bool DataBaseAccessor::collectDependencyUrlAttributes(const ObjectBox& box, QList<TextAttributeBox>& list)
{
    return sRecForAllChildren(box, [&list](const ObjectBox& visited) {
        auto* attribute = dynamic_cast<TextAttribute*>(visited.get());
        if (!attribute)
            return true;
        const std::string& value = attribute->value();
        // A value left at its default is not collected even if it names a dependency. A uid of 0
        // stands for no dependency.
        if (value != attribute->defaultValue()
            && UrlTools::getDependencyUid(QString::fromUtf8(value.data(), qsizetype(value.size()))) != 0)
            list.append(TextAttributeBox(attribute));
        return true;
    });
}

} // namespace Ptv::MVXDataControl
