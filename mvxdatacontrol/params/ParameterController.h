#pragma once

#include <memory>
#include <string>

#include <boost/any.hpp>

#include "core/LazySignal.h"
#include "core/LifeMark.h"

#include <QString>

#include "mvxdatacontrol/params/IParameterModifier.h"

namespace Ptv::MVXData::Desc {
struct InputInfo;
struct Parameter;
} // namespace Ptv::MVXData::Desc

namespace Ptv::MVXDataControl {

class GraphController;
class ParametersController;
class PresetValue;

/// Controller of one parameter of a node, a graph or an FX-map node: one
/// node-library description bound to the owner's list of parameter values.
/// It owns the parameter modifier that reads and changes the value and
/// relays the modifier's change notification; every edit is a plain
/// forward to the modifier, which runs its own undoable edits.
class ParameterController
{
public:
    using ParameterListBox = IParameterModifier::ParameterListBox;
    using ParameterBox = IParameterModifier::ParameterBox;

    ParameterController(const Ptv::MVXData::Desc::Parameter* description, bool useSecondRelativeMode, int setKind,
                        const ParameterListBox& parameters);
    virtual ~ParameterController();
    ParameterController(const ParameterController&) = delete;
    ParameterController& operator=(const ParameterController&) = delete;

    /// The controller whose modifier edits that very parameter object, found
    /// through the parameters controller of its owner; null when none.
    static ParameterController* fromBox(const ParameterBox& parameter);

    const Ptv::MVXData::Desc::Parameter* getParameterDesc() const { return m_description; }
    /// 0 for "__common__", 1 for "__main__", another value for other sets.
    int getParametersSetKind() const { return m_setKind; }
    /// The description's type flags.
    unsigned int getType() const;
    const ParameterListBox& getParameterList() const { return m_parameters; }
    /// The modifier (null while no modifier factory is registered).
    IParameterModifier* getModifier() const { return m_modifier.get(); }

    boost::any getValue() const;
    ParameterBox getParameterValueBox() const;
    bool isDynamic() const;
    bool isConstant() const { return !isDynamic(); }
    /// The controller of the function graph that drives the parameter (the
    /// graph's controller, built on first use); null for a constant
    /// parameter.
    GraphController* getFunctionGraph() const;
    int getInheritanceMethod() const;
    /// The method in force when the parameter sets none (0, 1 or 2).
    int getDefaultInheritanceMethod() const;
    /// Whether the value in force is the description's default.
    bool isDefaultValue() const;
    /// The spot colour of the parameter (the description's default one when
    /// the parameter sets none).
    SpotColorPair getSpotColorInfo() const;
    /// The graph input an input-driven parameter follows; false when it
    /// follows none.
    bool getFunctionInputInfo(Ptv::MVXData::Desc::InputInfo& input) const;
    QString getValueText() const;
    void setMergeKey(const QString& key);

    bool resetToDefault();
    bool switchToConstantValue(const boost::any& value);
    bool setValueFromPreset(const PresetValue& value);
    bool setFunctionParameterRelativeTo(InheritanceMethod method);
    bool switchFromConstantValueToFuncGraph();
    bool switchFromFuncGraphToConstantValue();
    bool switchToEmptyFunction();
    bool switchToFunctionFromInput(const Ptv::MVXData::Desc::InputInfo& input);

    Ptv::Core::LazySignal<void()> valueChanged;

private:
    friend class ParametersController;

    /// Relay of the modifier's change: the owning parameters controller
    /// first, then the slots of `valueChanged` (not when a slot of the
    /// owner's signal rebuilt the owner's controllers, this one with them).
    void onValueChanged();

    std::unique_ptr<IParameterModifier> m_modifier;
    /// The parameters controller that announces this parameter's changes
    /// under `m_ownerIdentifier`; null when none does.
    ParametersController* m_owner = nullptr;
    std::string m_ownerIdentifier;
    int m_setKind;
    const Ptv::MVXData::Desc::Parameter* m_description;
    ParameterListBox m_parameters;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl
