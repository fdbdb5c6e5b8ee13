/*
 * Gives read and undoable write access to the members of one Attributes object and caches none of
 * their values. Getters look the object up through the box at each call and fall back to an empty
 * value or false when it is gone. Setters share one template that runs the write as a graph edit
 * under its own undo text. In the other direction, two listeners attached in the constructor turn
 * data messages into the controller's signals.
 */
#include "mvxdatacontrol/graph/AttributesController.h"

#include <cmath>
#include <type_traits>

#include <QObject>

#include "data/ModificationContext.h"
#include "mvxdata/content/Attributes.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Attributes;

namespace {

// The pointer to member picks the field, so one body serves the text, bool and vector members.
template <typename Member, typename Value>
void setAttributeMember(const Ptv::Data::DataPointerBox<Attributes>& box, Member Attributes::*member,
                        const Value& value, const char* undoText)
{
    // A text the package cannot store is refused before any step is made.
    if constexpr (std::is_same_v<Value, std::string>) {
        // This check is compiled for text values only; bool and vector values go straight to the
        // edit. The caller gets no sign of a refusal, since the setters return nothing.
        if (!isStorableText(value))
            return;
    }
    GraphEdits::run(
        [box, member, value](Ptv::Data::ModificationContext& context) {
            // The box is read again inside the edit; if the object has gone, the step reports
            // false and writes nothing.
            Attributes* attributes = box.get();
            if (!attributes)
                return false;
            (attributes->*member).setValue(context, value);
            return true;
        },
        QObject::tr(undoText));
}

} // namespace

AttributesController::AttributesController(const Ptv::Data::DataPointerBox<Attributes>& attributes)
    : m_attributes(attributes)
{
    // Both bridges get their handler before they are attached, so no message can meet a bridge
    // without one. With a null box nothing is attached.
    m_physicalSizeListener.connect([this](const Ptv::Data::DataMessage&) { physicalSizeChanged(); });
    m_changeListener.connect([this](const Ptv::Data::DataMessage&) { changed(); });
    if (Attributes* data = m_attributes.get()) {
        data->physicalSize.addListener(m_physicalSizeListener);
        data->addListener(m_changeListener);
    }
}

AttributesController::~AttributesController() = default;

// An empty string stands both for an empty member and for attributes that no longer exist; the
// getters do not tell the two apart.
#define KESTRUNE_ATTRIBUTE_GETTER(Name, member)                                                                   \
    std::string AttributesController::Name() const                                                                 \
    {                                                                                                              \
        Attributes* data = m_attributes.get();                                                                     \
        return data ? data->member.value() : std::string();                                                        \
    }
KESTRUNE_ATTRIBUTE_GETTER(getCategory, category)
KESTRUNE_ATTRIBUTE_GETTER(getLabel, label)
KESTRUNE_ATTRIBUTE_GETTER(getAuthor, author)
KESTRUNE_ATTRIBUTE_GETTER(getAuthorURL, authorURL)
KESTRUNE_ATTRIBUTE_GETTER(getTags, tags)
KESTRUNE_ATTRIBUTE_GETTER(getDescription, description)
KESTRUNE_ATTRIBUTE_GETTER(getUserTags, usertags)
#undef KESTRUNE_ATTRIBUTE_GETTER

bool AttributesController::getHideInLibrary() const
{
    Attributes* data = m_attributes.get();
    return data && data->hideInLibrary.value();
}

bool AttributesController::getPhysicalSize(Ptv::Data::Vec<float, 3>& size) const
{
    Attributes* data = m_attributes.get();
    if (!data)
        return false;
    const auto& stored = data->physicalSize.value();
    bool differs = false;
    for (int i = 0; i < 3; ++i) {
        // One non-zero or NaN component is enough: (0, 0, 2.5) is handed out whole, while (0, 0,
        // 0) counts as no size.
        if (stored[i] != 0.0f || std::isnan(stored[i]))
            differs = true;
    }
    if (!differs)
        return false;
    size = stored;
    return true;
}

void AttributesController::setCategory(const std::string& value)
{
    setAttributeMember(m_attributes, &Attributes::category, value, "Set Category");
}
void AttributesController::setLabel(const std::string& value)
{
    setAttributeMember(m_attributes, &Attributes::label, value, "Set Identifier");
}
void AttributesController::setAuthor(const std::string& value)
{
    setAttributeMember(m_attributes, &Attributes::author, value, "Set Author");
}
void AttributesController::setAuthorURL(const std::string& value)
{
    setAttributeMember(m_attributes, &Attributes::authorURL, value, "Set Author URL");
}
void AttributesController::setTags(const std::string& value)
{
    setAttributeMember(m_attributes, &Attributes::tags, value, "Set Tags");
}
void AttributesController::setDescription(const std::string& value)
{
    setAttributeMember(m_attributes, &Attributes::description, value, "Set description");
}
void AttributesController::setUserTags(const std::string& value)
{
    setAttributeMember(m_attributes, &Attributes::usertags, value, "Set User Tags");
}
void AttributesController::setHideInLibrary(bool value)
{
    setAttributeMember(m_attributes, &Attributes::hideInLibrary, value, "Set Hide In Library");
}
void AttributesController::setPhysicalSize(const Ptv::Data::Vec<float, 3>& value)
{
    // Storing (0, 0, 0) amounts to clearing the size, because getPhysicalSize then returns false.
    setAttributeMember(m_attributes, &Attributes::physicalSize, value, "Set Physical Size");
}

} // namespace Ptv::MVXDataControl
