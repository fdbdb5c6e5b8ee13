#pragma once

#include "mvxdata/content/FuncNode.h"
#include "mvxdatacontrol/errors/SingleDataErrorProvider.h"

namespace Ptv::MVXDataControl::Errors {

/// Warns about variable nodes of function graphs (Set and the Get nodes)
/// whose variable name is empty. The message hangs on the node. Changes
/// that lie only in the node's GUI layout (moving it) do not check it again.
class FuncNodeErrorProvider
    : public SingleDataErrorProvider<Ptv::MVXData::Content::FuncNode, Ptv::MVXData::Content::FuncNode>
{
public:
    FuncNodeErrorProvider();

    static FuncNodeErrorProvider& instance();
    static bool appliesTo(const Ptv::Data::BaseObject* object);
    /// Whether a modification of the node is a reason to check it again:
    /// false when it lies in the node's GUI layout.
    static bool isRelevantChange(const Ptv::MVXData::Content::FuncNode* node, const Ptv::Data::ModificationItem* item);

    Ptv::MVXData::Content::FuncNode* getField(Ptv::MVXData::Content::FuncNode* node) override;
    QSharedPointer<Ptv::Core::Msg> check(Ptv::MVXData::Content::FuncNode* node) override;
};

} // namespace Ptv::MVXDataControl::Errors
