#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <boost/any.hpp>
#include "core/LazySignal.h"

#include <QString>

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXData::Content {
class Parameter;
}

namespace Ptv::MVXData::Desc {
struct InputInfo;
struct Parameter;
} // namespace Ptv::MVXData::Desc

namespace Ptv::MVXDataControl {

class PresetValue;

/// How a parameter value relates to its context: 0 absolute, 1 relative to
/// the parent, 2 the second relative mode (relative to the node's primary
/// input).
enum InheritanceMethod : int {
    InheritanceAbsolute = 0,
    InheritanceRelativeToParent = 1,
    InheritanceRelativeToInput = 2,
};

/// A parameter's spot colour: the book id (0 for none) and the colour's id
/// in that book.
using SpotColorPair = std::pair<unsigned int, std::string>;

/// What a parameter controller needs of the parameter modifier that reads
/// and changes one parameter value of a node, graph or FX-map node
/// (constant, relative, function-driven, input-driven). The modifier is made
/// through the process-wide factory, which makes a `ParameterModifier`
/// unless another factory was registered (tests of the forwarding do).
class IParameterModifier
{
public:
    using ParameterListBox = Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::Parameter>>;
    using ParameterBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Parameter>;
    /// (parameter list of the owner, description, use of the second
    /// relative mode, merge key) → modifier.
    using Factory = std::function<std::unique_ptr<IParameterModifier>(
        const ParameterListBox&, const Ptv::MVXData::Desc::Parameter*, bool, const QString&)>;

    IParameterModifier();
    virtual ~IParameterModifier();
    IParameterModifier(const IParameterModifier&) = delete;
    IParameterModifier& operator=(const IParameterModifier&) = delete;

    /// Replaces the process-wide factory (an empty one brings back the
    /// `ParameterModifier` factory).
    static void setFactory(Factory factory);
    /// A modifier from the registered factory; null for a null description
    /// or a dead list.
    static std::unique_ptr<IParameterModifier> create(const ParameterListBox& parameters,
                                                      const Ptv::MVXData::Desc::Parameter* description,
                                                      bool useSecondRelativeMode, const QString& mergeKey);

    virtual boost::any getValue() const = 0;
    /// The parameter value object edited; empty while there is none.
    virtual ParameterBox getParameterBox() const = 0;
    /// Whether the value is a function graph.
    virtual bool isDynamic() const = 0;
    /// The parameter's value holder, whose member is the driving function
    /// graph when the parameter is dynamic.
    virtual Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getFunctionGraph() const = 0;
    virtual int getInheritanceMethod() const = 0;
    /// The method in force when the parameter sets none.
    virtual int getDefaultInheritanceMethod() const = 0;
    /// Whether the value in force is the description's default (a
    /// function-driven parameter answers true).
    virtual bool isDefaultValue() const = 0;
    virtual SpotColorPair getSpotColorInfo() const = 0;
    /// The graph input the parameter follows (identifier, and the
    /// parameter's type word); false, `input` untouched, when it follows
    /// none.
    virtual bool getFunctionInputInfo(Ptv::MVXData::Desc::InputInfo& input) const = 0;
    /// Empty for a function graph; the value (or default) as text.
    virtual QString getValueText() const = 0;
    virtual void setMergeKey(const QString& key) = 0;
    /// Removes the value object when there is one (true); false otherwise.
    virtual bool resetToDefault() = 0;
    virtual bool switchToConstantValue(const boost::any& value) = 0;
    virtual bool setValueFromPreset(const PresetValue& value) = 0;
    virtual bool setFunctionParameterRelativeTo(InheritanceMethod method) = 0;
    virtual bool switchFromConstantValueToFuncGraph() = 0;
    virtual bool switchFromFuncGraphToConstantValue() = 0;
    virtual bool switchToEmptyFunction() = 0;
    virtual bool switchToFunctionFromInput(const Ptv::MVXData::Desc::InputInfo& input) = 0;

    /// After each committed change of the parameter.
    Ptv::Core::LazySignal<void()> changed;
};

} // namespace Ptv::MVXDataControl
