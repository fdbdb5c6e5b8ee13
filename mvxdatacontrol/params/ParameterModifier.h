#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>

#include <QPointer>
#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerRelay.h"
#include "mvxdatacontrol/params/IParameterModifier.h"
#include "mvxdatacontrol/params/ParametersListener.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class FuncGraph;
}

namespace Ptv::MVXData::Desc {
struct Function;
}

namespace Ptv::MVXDataControl {

class FuncGraphController;

/// The editing object of one parameter of one node: a pair (the node's
/// parameter list, one parameter description). The list holds a parameter
/// object only for a parameter with something of its own (a constant, a
/// function graph, an inheritance method, a spot colour); otherwise the
/// description's default applies.
///
/// The modifier follows its parameter object while it is created, changed
/// and deleted (through the list's `ParametersListener` and three data
/// bridges on the object), watches the controller of the function graph
/// that drives it, and announces every change through `changed`. Its edits
/// set constants (absolutely or with another inheritance method), drive the
/// parameter by a function graph or a graph input, switch it back to a
/// constant and reset it to the default; each edit is one undoable
/// modification whose undo text names the parameter. Its queries read the
/// value in force.
///
/// The value type follows the description's type word: 4 `bool`, 16
/// `unsigned int`, 32 to 128 `Vec<int, 2..4>`, 256, 258 and 4084
/// `Vec<float, 1>`, 512 `Vec<float, 2>`, 1024 `Vec<float, 3>`, 2048, 2049,
/// 2304 and 2307 `Vec<float, 4>`, 0x4000 and 0x8000 `std::string`; with any
/// other word the typed operations do nothing.
class ParameterModifier final : public IParameterModifier, private ParametersListener::Receiver
{
public:
    ParameterModifier(const ParameterListBox& parameters, const Ptv::MVXData::Desc::Parameter* description,
                      bool useSecondRelativeMode, const QString& mergeId);
    ~ParameterModifier() override;

    /// 0 when the description's flags lack the value 8; otherwise 2 with
    /// the second mode, else 1.
    static InheritanceMethod getDefaultInheritanceMethod(const Ptv::MVXData::Desc::Parameter& description,
                                                         bool useSecondRelativeMode);

    // ---- Queries ---------------------------------------------------------------
    /// The bound parameter object while it hangs in the live tree, else the
    /// first one of the list with the description's identifier; empty when
    /// there is none.
    ParameterBox getParameterBox() const override;
    /// The parameter's value holder; empty without parameter object.
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getFunctionGraph() const override;
    int getInheritanceMethod() const override;
    int getDefaultInheritanceMethod() const override;
    /// Whether the parameter's value is a function graph.
    bool isDynamic() const override;
    unsigned int getType() const;
    /// The value in force (`Color<V>` for a colour with a spot colour);
    /// empty for a type word without value type.
    boost::any getValue() const override;
    /// The constant the parameter holds, or the description's default for
    /// the inheritance method in force. T: one of the ten value types.
    template <typename T>
    T getConstantValue() const;
    /// The stored constant's text, the default's text without one; empty
    /// for a function graph.
    QString getValueAsString() const;
    QString getValueText() const override { return getValueAsString(); }
    bool isDefaultValue() const override;
    SpotColorPair getSpotColorInfo() const override;
    SpotColorPair getDefaultSpotColorInfo() const;
    bool getFunctionInputInfo(Ptv::MVXData::Desc::InputInfo& input) const override;
    const Ptv::MVXData::Desc::Parameter* getDescription() const { return m_description; }
    const QString& getMergeKey() const { return m_mergeId; }
    void setMergeKey(const QString& key) override { m_mergeId = key; }
    /// The controller of the function graph watched now; null when none.
    FuncGraphController* getWatchedController() const;

    // ---- Edits -----------------------------------------------------------------
    /// Writes the value as a constant, removes the parameter object when it
    /// is the default (default method and spot colour), or leaves an equal
    /// constant alone. False when the value is refused (a held type that
    /// does not fit the type word: logged) or the word has no value type.
    bool switchToConstantValue(const boost::any& value) override;
    bool setValueFromPreset(const PresetValue& value) override;
    /// A function-driven parameter: the method is stored as it is. A
    /// constant or absent one takes the default of the new method (the
    /// parameter object goes for the default method). False when nothing
    /// had to change or the list is gone.
    bool setFunctionParameterRelativeTo(InheritanceMethod method) override;
    /// Drives the parameter by a one-node graph yielding its current value.
    bool switchToFuncGraph();
    bool switchFromConstantValueToFuncGraph() override { return switchToFuncGraph(); }
    /// A function-driven parameter becomes the constant its graph yields
    /// (its default when the graph is no constant graph of its type); false
    /// for a parameter that is not function-driven.
    bool switchFromFuncGraphToConstantValue() override;
    bool switchToEmptyFunction() override;
    /// Drives the parameter by the input through a one-node graph reading
    /// it. False, nothing changed, for an input type with no reading
    /// function (logged).
    bool switchToFunctionFromInput(const Ptv::MVXData::Desc::InputInfo& input) override;
    /// Removes the parameter object; false when there is none.
    bool resetToDefault() override;

private:
    using Edit = std::function<bool(Ptv::Data::ModificationContext&)>;
    using ParameterList = Ptv::Data::ContainerList<Ptv::MVXData::Content::Parameter>;

    // Typed operations.
    template <typename T>
    T getDefaultValue(InheritanceMethod method) const;
    template <typename T>
    bool switchToConstantValueTyped(const T& value, const SpotColorPair& spot);
    template <typename T>
    bool setConstantParameterValue(const T& value, const SpotColorPair& spot);
    template <typename T>
    bool setConstantParameterRelativeTo(const T& value, InheritanceMethod method);
    template <typename T>
    void writeConstant(Ptv::Data::ModificationContext& context, const T& value, InheritanceMethod method,
                       const SpotColorPair& spot);
    template <typename T>
    static void writeConstantInPlace(Ptv::Data::ModificationContext& context,
                                     Ptv::MVXData::Content::Parameter& parameter, const T& value,
                                     InheritanceMethod method, const SpotColorPair& spot);
    template <typename T>
    static void replaceFuncGraphByConstant(Ptv::Data::ModificationContext& context,
                                           Ptv::MVXData::Content::Parameter& parameter, const T& value,
                                           InheritanceMethod method, const SpotColorPair& spot);
    template <typename T>
    bool switchFromConstantValueToFuncGraph(const T& value);
    template <typename T>
    T getFunctionGraphValue() const;
    template <typename T>
    bool buildConstantFunctionGraph(Ptv::Data::ModificationContext& context,
                                    Ptv::MVXData::Content::Parameter& parameter, const T& value,
                                    InheritanceMethod method) const;

    // Untyped work.
    bool removeParameterValue();
    bool runEdit(const char* undoText, const Edit& edit) const;
    /// The parameter object as the running code sees it (bound, or found in
    /// the list), or null.
    Ptv::MVXData::Content::Parameter* currentParameter() const;
    /// A new parameter of the description appended to the list, holding an
    /// empty function graph.
    Ptv::MVXData::Content::Parameter* createParameter(Ptv::Data::ModificationContext& context) const;
    static bool resetFunctionGraph(Ptv::Data::ModificationContext& context,
                                   Ptv::MVXData::Content::Parameter& parameter, InheritanceMethod method);
    bool buildInputFunctionGraph(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Parameter& parameter,
                                 const Ptv::MVXData::Desc::InputInfo& input, InheritanceMethod method) const;
    /// A one-node graph: the node of the function with one datum named after
    /// it holding the constant; false (nothing made) without the function.
    static bool buildOneNodeGraph(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Parameter& parameter,
                                  int functionKind, Ptv::Data::BaseObject* constant);

    // Tracking of the parameter object.
    void onParameterInserted(const ParameterBox& parameter, const std::string& identifier) override;
    void adoptParameter(const ParameterBox& parameter);
    void bindBridges(Ptv::MVXData::Content::Parameter* parameter);
    void unbindBridges();
    void onParameterDeleted();
    void onValueChanged();
    bool watchFunctionGraph();
    void disconnectFunctionGraph();
    void onInheritanceChanged();
    ParametersListener* listener() const;

    /// Data listeners on the parameter object that call one handler of the
    /// modifier directly (no function object, no allocation).
    using ObjectListener = Ptv::Data::ListenerRelay<ParameterModifier>;

    QString m_mergeId;
    ParameterListBox m_list;
    ParameterBox m_parameter;
    const Ptv::MVXData::Desc::Parameter* m_description;
    /// The description's identifier, under which the modifier is registered
    /// with the list's listener.
    std::string m_identifier;
    /// The description's type word, read on every edit and query.
    unsigned int m_type;
    bool m_useSecondRelativeMode;
    Ptv::Data::DataPointerBox<ParametersListener> m_listener;
    QPointer<FuncGraphController> m_watched;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncGraph> m_watchedGraph;
    std::vector<boost::signals2::connection> m_graphConnections;
    /// The parameter object the listeners are registered on.
    ParameterBox m_bridged;
    ObjectListener m_valueBridge;
    ObjectListener m_inheritanceBridge;
    ObjectListener m_parameterBridge;
};

} // namespace Ptv::MVXDataControl
