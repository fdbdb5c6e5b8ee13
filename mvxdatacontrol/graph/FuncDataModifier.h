#pragma once

#include <memory>
#include <string>

#include "data/DataPointerBox.h"
#include "data/Vec.h"
#include "mvxdatacontrol/graph/BaseFuncDataModifier.h"

namespace Ptv::Data {
class ContainerListBase;
}

namespace Ptv::MVXData::Desc {
struct Function;
}

namespace Ptv::MVXDataControl {

/// Reads and changes, as an undoable edit, the constant value of one
/// function node: the function datum named after the node's function (a
/// "const_float1" node keeps its number in the datum "const_float1", a
/// "get_string" node the name of the variable it reads). One member per
/// value type: bool, Vec<int, 1..4>, Vec<float, 1..4> and std::string (the
/// members are instantiated in the source file only).
template <typename T>
class FuncDataModifier : public BaseFuncDataModifier
{
public:
    using FuncDatasBox = Ptv::Data::DataPointerBox<Ptv::Data::ContainerListBase>;

    FuncDataModifier(const FuncDatasBox& funcDatas, std::shared_ptr<const Ptv::MVXData::Desc::Function> description);
    ~FuncDataModifier() override;

    /// The stored value, or the default when the node keeps none (or its
    /// list is gone).
    T getFuncDataValue() const;
    /// The value of a node that keeps none: zero, empty or false; for
    /// integer vectors of an enumeration ("valueInterpretation" "enum") the
    /// first entries 0, 1, 2, 3.
    T getDefaultValue() const;
    /// One undoable edit ("CHANGE_THE_FUNCDATA_VALUE_%1_HISTORY_DESC", merged
    /// with the following value edits) that stores the value, appending the
    /// datum when the node has none. False, and nothing recorded, when the
    /// node keeps a value equal to it (a NaN component never is).
    bool setFuncDataValue(T value);
    bool resetToDefault() override;

private:
    FuncDatasBox m_funcDatas;
    std::shared_ptr<const Ptv::MVXData::Desc::Function> m_description;
};

extern template class FuncDataModifier<bool>;
extern template class FuncDataModifier<Ptv::Data::Vec<int, 1>>;
extern template class FuncDataModifier<Ptv::Data::Vec<int, 2>>;
extern template class FuncDataModifier<Ptv::Data::Vec<int, 3>>;
extern template class FuncDataModifier<Ptv::Data::Vec<int, 4>>;
extern template class FuncDataModifier<Ptv::Data::Vec<float, 1>>;
extern template class FuncDataModifier<Ptv::Data::Vec<float, 2>>;
extern template class FuncDataModifier<Ptv::Data::Vec<float, 3>>;
extern template class FuncDataModifier<Ptv::Data::Vec<float, 4>>;
extern template class FuncDataModifier<std::string>;

} // namespace Ptv::MVXDataControl
