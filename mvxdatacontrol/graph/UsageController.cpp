/*
 * Reads the three texts of a usage straight from the data on each call and writes them through one
 * shared helper that wraps each change in a named edit. Three listeners turn changes of the data
 * into the matching signals. The controller holds no copy of the values, and with a null usage the
 * getters give empty strings.
 */
#include "mvxdatacontrol/graph/UsageController.h"

#include <QObject>

#include "data/ModificationContext.h"
#include "mvxdata/content/Usage.h"
#include "mvxdata/desc/OutputUsage.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Usage;

namespace {

// The member pointer selects which text is written, so the three setters differ only in that and
// in their undo label.
template <typename Member>
void setUsageMember(const Ptv::Data::DataPointerBox<Usage>& box, Member Usage::*member, const std::string& text,
                    const char* undoText)
{
    // A text the package cannot store is refused before any step is made.
    if (!isStorableText(text))
        return;
    // The box and the text are captured by value, and the usage is looked up again inside the
    // edit; if it is gone by then, nothing is written.
    GraphEdits::run(
        [box, member, text](Ptv::Data::ModificationContext& context) {
            Usage* usage = box.get();
            if (!usage)
                return false;
            (usage->*member).setValue(context, text);
            return true;
        },
        QObject::tr(undoText));
}

} // namespace

UsageController::UsageController(const Ptv::Data::DataPointerBox<Usage>& usage)
    : m_usage(usage)
{
    m_componentsListener.connect([this](const Ptv::Data::DataMessage&) { componentsChanged(); });
    m_nameListener.connect([this](const Ptv::Data::DataMessage&) { nameChanged(); });
    m_colorSpaceListener.connect([this](const Ptv::Data::DataMessage&) { colorSpaceChanged(); });
    // A null usage is accepted: no listener is attached and no signal follows.
    if (Usage* data = m_usage.get()) {
        data->components.addListener(m_componentsListener);
        data->name.addListener(m_nameListener);
        data->colorSpace.addListener(m_colorSpaceListener);
    }
}

UsageController::~UsageController() = default;

std::string UsageController::getName() const
{
    Usage* data = m_usage.get();
    return data ? data->name.value() : std::string();
}

std::string UsageController::getComponents() const
{
    Usage* data = m_usage.get();
    return data ? data->components.value() : std::string();
}

std::string UsageController::getStoredColorSpace() const
{
    Usage* data = m_usage.get();
    return data ? data->colorSpace.value() : std::string();
}

std::string UsageController::getColorSpace(int flag) const
{
    const std::string stored = getStoredColorSpace();
    // A stored value wins and `flag` is then ignored; it matters only for the default, where any
    // non-zero value counts as true.
    if (!stored.empty())
        return stored;
    using Ptv::MVXData::Desc::OutputUsage;
    return OutputUsage::defaultColorSpace(OutputUsage::colorSpaceNames(), getName(), flag != 0);
}

UsageController::UsageRecord UsageController::getUsage() const
{
    // Takes the stored colour space, not the default, so an unset one shows as empty.
    return {getName(), getComponents(), getStoredColorSpace()};
}

void UsageController::setName(const std::string& name)
{
    setUsageMember(m_usage, &Usage::name, name, "Set usage name");
}

void UsageController::setComponents(const std::string& components)
{
    setUsageMember(m_usage, &Usage::components, components, "Set usage components");
}

void UsageController::setColorSpace(const std::string& colorSpace)
{
    setUsageMember(m_usage, &Usage::colorSpace, colorSpace, "Set usage colorspace");
}

} // namespace Ptv::MVXDataControl
