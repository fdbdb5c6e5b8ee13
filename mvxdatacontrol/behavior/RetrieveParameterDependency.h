#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"

namespace Ptv::Data {
class DataMessage;
}

namespace Ptv::MVXData::Content {
class ConstantValueString;
class Parameter;
class ParamValue;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl::Behavior {

/// Watches the parameters of one parameter list whose names it is given,
/// and keeps the dependencies dictionary in step with the string constants
/// they hold (resource URLs that may designate another package): a
/// constant is recorded under its text, re-recorded when the text changes,
/// and forgotten when it is replaced or its parameter goes. One listening
/// slot per element of the list, in the list's order (a mirror).
class RetrieveParameterDependency : public DependenciesDictionary::RetrieveDependency
{
public:
    using ParameterList = Ptv::Data::ContainerList<Ptv::MVXData::Content::Parameter>;

    /// The watch of one parameter: its value, and the string constant the
    /// value holds.
    class ParameterListening
    {
    public:
        ParameterListening(Ptv::MVXData::Content::Parameter* parameter, RetrieveParameterDependency* owner);
        virtual ~ParameterListening();
        ParameterListening(const ParameterListening&) = delete;
        ParameterListening& operator=(const ParameterListening&) = delete;

        /// Watches the value's string constant, when it holds one, and
        /// records it.
        void listenValue(Ptv::MVXData::Content::ParamValue& value);
        void onValueChanged(const Ptv::Data::DataMessage& message);
        void onAttributeChanged(const Ptv::Data::DataMessage& message);

        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Parameter>& parameter() const { return m_parameter; }
        /// The string constant watched now, or null.
        Ptv::MVXData::Content::ConstantValueString* watchedConstant() const;

    private:
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Parameter> m_parameter;
        RetrieveParameterDependency* m_owner;
        Ptv::Data::ListenerBridge<1, 24> m_valueListener;
        std::unique_ptr<Ptv::Data::ListenerBridge<1, 6>> m_attributeListener;
        Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> m_constant;
    };

    RetrieveParameterDependency();
    ~RetrieveParameterDependency() override;
    RetrieveParameterDependency(const RetrieveParameterDependency&) = delete;
    RetrieveParameterDependency& operator=(const RetrieveParameterDependency&) = delete;

    void addWatchedParameter(const std::string& name);
    /// Stops watching: every listening goes (forgetting the constants it
    /// recorded), the list is no longer listened to and the names are
    /// emptied.
    void clearWatchedParameters();
    /// Starts watching a parameter list: one slot per parameter.
    void listenParameters(ParameterList& parameters);
    void onParametersChanged(const Ptv::Data::DataMessage& message);

    /// A listening for a parameter whose name is watched exactly once, else
    /// null.
    ParameterListening* createListening(Ptv::MVXData::Content::Parameter* parameter);
    /// Forgets the constant the listening recorded, then deletes it.
    void destroyListening(ParameterListening* listening);

    const std::vector<std::string>& watchedNames() const { return m_names; }
    /// The slots, one per parameter of the list (null: not watched).
    std::vector<const ParameterListening*> listeningSlots() const;

private:
    void clearSlots();

    /// Hears insertions, removals and moves, so that the slots follow
    /// every change of the list's order.
    Ptv::Data::ListenerBridge<1, 152> m_listListener;
    std::deque<std::unique_ptr<ParameterListening>> m_slots;
    std::vector<std::string> m_names;
    Ptv::Data::DataPointerBox<ParameterList> m_parameters;
};

} // namespace Ptv::MVXDataControl::Behavior
