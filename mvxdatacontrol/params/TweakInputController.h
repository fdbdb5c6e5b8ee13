#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include <QString>

#include "mvxdata/desc/Properties.h"
#include "mvxdatacontrol/params/InputController.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Desc {
struct Parameter;
}

namespace Ptv::MVXDataControl {

class ParamInputStruct;

/// Controller of one value input ("tweak") of a graph or function: a
/// non-connectable input of a boolean, integer, float or string type. On
/// top of the identity edits of every input it changes the type, default
/// value and widget, shapes the input after a node parameter description or
/// a `ParamInputStruct`, reads the default value and the items of a
/// drop-down widget, and announces changes of the default value. Every edit
/// is one undoable modification carrying the controller's merge key.
class TweakInputController : public InputController
{
public:
    /// One item of a drop-down widget.
    struct DropDownItem
    {
        int value = 0;
        std::string label;
    };

    explicit TweakInputController(const InputBox& input);
    ~TweakInputController() override;

    /// Sets the input's type; default value and widget keep their contents.
    void setType(unsigned int type) override;
    /// Stores the default value; false, and nothing changed, when the held
    /// type does not fit the input's type.
    bool setDefaultValue(const boost::any& value);
    /// Applies GUI properties to the widget ("editorID" names the widget,
    /// other keys set, or for an empty text remove, widget options).
    /// False, nothing changed and the reason logged, for a key or text a
    /// package cannot store.
    bool setGuiProperties(const Ptv::MVXData::Desc::Properties& properties);
    /// The input takes every field of the record; the widget options become
    /// exactly the record's GUI properties. A record holding a text or value
    /// a package cannot store changes nothing (the reason is logged).
    void setTweakFromParamInputStruct(const ParamInputStruct& record);
    /// Shapes the input after a node parameter description: identifier
    /// (made unique among the other inputs), texts, type for the mixed
    /// types, default value, widget. A description holding a text or value
    /// a package cannot store changes nothing (the reason is logged).
    void setTweakFromParameterDesc(const Ptv::MVXData::Desc::Parameter& description);

    /// The default value; empty when the input is gone or not in the live
    /// tree.
    boost::any getDefaultValue() const;
    /// The items of a "dropdownlist" widget, from its "parameters" option.
    std::vector<DropDownItem> getDropDownItems() const;
    unsigned int getDropDownItemCount() const;
    ParamInputStruct getParamInputStruct() const;
    void setMergeKey(const QString& key) { m_mergeKey = key; }
    const QString& getMergeKey() const { return m_mergeKey; }

    /// The step of `setTweakFromParameterDesc` inside a running modification.
    static void applyParameterDesc(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::ParamInput& input,
                                   const Ptv::MVXData::Desc::Parameter& description);
    /// The step of `setGuiProperties` inside a running modification.
    static void applyGuiProperties(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::ParamInput& input,
                                   const Ptv::MVXData::Desc::Properties& properties);
    /// Reads drop-down items from a "parameters" text: a leading field, then
    /// (value;label) pairs; pairs whose value does not read are skipped.
    static std::vector<DropDownItem> parseDropDownItems(const QString& text);

    /// The new default value (empty when the input is gone).
    FieldSignal<Field::DefaultValue, void(const boost::any&)> defaultValueChanged;

protected:
    void onFieldMessage(Field field) override;

private:
    /// True for an empty `unstorable` (what `unstorableFieldOf` answers);
    /// else logs that it is refused and answers false.
    bool isStorable(const QString& unstorable) const;
    bool run(const std::function<bool(Ptv::Data::ModificationContext&, Ptv::MVXData::Content::ParamInput&)>& edit);

    QString m_mergeKey;
};

} // namespace Ptv::MVXDataControl
