#pragma once

#include <string>

#include "data/Attribute.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"

namespace Ptv::Data {
class DataMessage;
}

namespace Ptv::MVXDataControl::Behavior {

/// Keeps the dependencies dictionary in step with one text attribute that
/// holds an object URL (the path of a graph instance, the call of a
/// function instance): recorded under its text when watched, re-recorded
/// when the text changes, forgotten when the attribute goes or the
/// behaviour is destroyed.
class RetrieveUrlAttributeDependency : public DependenciesDictionary::RetrieveDependency
{
public:
    RetrieveUrlAttributeDependency();
    ~RetrieveUrlAttributeDependency() override;
    RetrieveUrlAttributeDependency(const RetrieveUrlAttributeDependency&) = delete;
    RetrieveUrlAttributeDependency& operator=(const RetrieveUrlAttributeDependency&) = delete;

    void onPathChanged(const Ptv::Data::DataMessage& message);
    /// The attribute watched, or null.
    Ptv::Data::Attribute<std::string>* watchedAttribute() const { return m_attribute.get(); }

protected:
    /// Starts watching the attribute and records it.
    void watch(Ptv::Data::Attribute<std::string>& attribute);

private:
    Ptv::Data::ListenerBridge<1, 6> m_pathListener;
    Ptv::Data::DataPointerBox<Ptv::Data::Attribute<std::string>> m_attribute;
};

} // namespace Ptv::MVXDataControl::Behavior
