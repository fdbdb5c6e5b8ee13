/*
 * One listener, connected in the constructor, serves the watched attribute: `watch` records the
 * starting text, and `onPathChanged` answers a message with a removal and, unless the attribute is
 * going, a new record.
 */
#include "mvxdatacontrol/behavior/RetrieveUrlAttributeDependency.h"

#include "data/DataMessage.h"

namespace Ptv::MVXDataControl::Behavior {

RetrieveUrlAttributeDependency::RetrieveUrlAttributeDependency()
{
    m_pathListener.connect(this, &RetrieveUrlAttributeDependency::onPathChanged);
}

RetrieveUrlAttributeDependency::~RetrieveUrlAttributeDependency()
{
    // The box is empty when nothing was ever watched.
    if (m_attribute)
        removeDependency(DependenciesDictionary::ObjectBox(m_attribute.get()));
}

void RetrieveUrlAttributeDependency::watch(Ptv::Data::Attribute<std::string>& attribute)
{
    attribute.addListener(m_pathListener);
    m_attribute.reset(&attribute);
    addDependency(m_attribute);
}

void RetrieveUrlAttributeDependency::onPathChanged(const Ptv::Data::DataMessage& message)
{
    auto* attribute = dynamic_cast<Ptv::Data::Attribute<std::string>*>(message.object.get());
    if (!attribute)
        return;
    // Removed by object, since the attribute already holds its new text.
    removeDependency(DependenciesDictionary::ObjectBox(attribute));
    if (!message.has(Ptv::Data::MessageKind::AboutToBeDeleted))
        addDependency(Ptv::Data::DataPointerBox<Ptv::Data::Attribute<std::string>>(attribute));
}

} // namespace Ptv::MVXDataControl::Behavior
