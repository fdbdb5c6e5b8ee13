#include "platform/usd/UsdRelationship.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdResolve.h"
#include "platform/usd/UsdStage.h"

#include <algorithm>

namespace Ptv::Usd {

bool UsdRelationship::IsValid() const
{
    const Detail::PrimEntry* entry = primEntry();
    if (!entry || !m_path.IsPropertyPath())
        return false;
    int kind = 0; // 1 attribute, 2 relationship
    Detail::forEachPropertySpec(*entry, GetName(),
                                [&](const Detail::PrimNode&, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                    kind = spec.isRelationship ? 2 : 1;
                                    return false;
                                });
    if (kind == 0) {
        if (const Detail::SchemaProperty* schema = Detail::schemaProperty(*entry, GetName()))
            kind = schema->isRelationship ? 2 : 1;
    }
    return kind == 2;
}

bool UsdRelationship::GetTargets(SdfPathVector* targets) const
{
    const Detail::PrimEntry* entry = primEntry();
    if (!entry || !targets || !IsValid())
        return false;
    targets->clear();
    Detail::forEachPropertySpec(*entry, GetName(),
                                [&](const Detail::PrimNode& node, const SdfLayer&, const Detail::PropertySpecData& spec) {
                                    if (!spec.isRelationship || !spec.hasPaths)
                                        return true;
                                    for (const SdfPath& path : spec.paths) {
                                        const SdfPath mapped = node.mapToStage(path);
                                        if (!mapped.IsEmpty())
                                            targets->push_back(mapped);
                                    }
                                    return false;
                                });
    return true;
}

bool UsdRelationship::SetTargets(const SdfPathVector& targets) const
{
    UsdStage* stage = liveStage();
    SdfChangeBlock block;
    if (!stage || !IsValid() || !ensureSpec())
        return false;
    stage->editLayer().SetPropertyPaths(m_path, targets);
    return true;
}

bool UsdRelationship::AddTarget(const SdfPath& target, UsdListPosition position) const
{
    UsdStage* stage = liveStage();
    if (!stage || target.IsEmpty() || !IsValid())
        return false;
    const Detail::PropertySpecData* spec = stage->editLayer().GetPropertyData(m_path);
    SdfPathVector paths = spec && spec->hasPaths ? spec->paths : SdfPathVector();
    paths.erase(std::remove(paths.begin(), paths.end(), target), paths.end());
    const bool front = position == UsdListPositionFrontOfPrependList || position == UsdListPositionFrontOfAppendList;
    paths.insert(front ? paths.begin() : paths.end(), target);
    return SetTargets(paths);
}

bool UsdRelationship::RemoveTarget(const SdfPath& target) const
{
    UsdStage* stage = liveStage();
    if (!stage || !IsValid())
        return false;
    const Detail::PropertySpecData* spec = stage->editLayer().GetPropertyData(m_path);
    if (!spec || !spec->hasPaths)
        return true;
    SdfPathVector paths = spec->paths;
    paths.erase(std::remove(paths.begin(), paths.end(), target), paths.end());
    return SetTargets(paths);
}

bool UsdRelationship::ClearTargets(bool removeSpec) const
{
    UsdStage* stage = liveStage();
    if (!stage || !IsValid())
        return false;
    SdfChangeBlock block;
    if (removeSpec)
        stage->editLayer().RemovePropertySpec(m_path);
    else
        stage->editLayer().SetPropertyPaths(m_path, SdfPathVector(), false);
    return true;
}

bool UsdRelationship::HasAuthoredTargets() const
{
    SdfPathVector targets;
    return GetTargets(&targets) && !targets.empty();
}

} // namespace Ptv::Usd
