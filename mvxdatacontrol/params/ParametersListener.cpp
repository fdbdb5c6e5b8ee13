#include "mvxdatacontrol/params/ParametersListener.h"

#include <vector>

#include "data/AttachedListener.h"
#include "data/DataMessage.h"
#include "mvxdata/content/Parameter.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::ChildChangeList;
using Ptv::MVXData::Content::Parameter;

ParametersListener::ParametersListener(ParameterList* list)
    : m_list(list)
{
}

ParametersListener::~ParametersListener() = default;

ParametersListener* ParametersListener::getOrCreate(ParameterList* list)
{
    return Ptv::Data::findOrAttachListener<ParametersListener>(list, [list] { return new ParametersListener(list); });
}

ParametersListener* ParametersListener::find(const ParameterList* list)
{
    return Ptv::Data::findAttachedListener<ParametersListener>(list);
}

ParametersListener::ParameterBox ParametersListener::findParameter(const std::string& identifier) const
{
    const ParameterList* list = m_list.get();
    if (!list)
        return {};
    for (Parameter* parameter : list->items()) {
        if (parameter->name.value() == identifier)
            return ParameterBox(parameter);
    }
    return {};
}

void ParametersListener::onDataMessage(const Ptv::Data::DataMessage& message)
{
    ParameterList* list = m_list.get();
    if (!list || message.object.get() != list || !message.has(Ptv::Data::MessageKind::ChildrenInserted))
        return;

    // The runs walk the list's new order: kept, changed, inserted and
    // moved-here runs hold places in it, removed and moved-away runs none.
    // The inserted objects are gathered first and announced afterwards, so
    // that a slot that edits the list cannot pull the walk off its track.
    std::vector<ParameterBox> inserted;
    auto element = list->begin();
    auto step = [&](std::int64_t count) {
        for (; count > 0 && element != list->end(); --count)
            ++element;
    };
    for (const ChildChangeList::Run& run : message.changes) {
        switch (run.type) {
        case ChildChangeList::Kept:
        case ChildChangeList::Modified:
            step(run.length);
            break;
        case ChildChangeList::Inserted:
            for (std::int32_t i = 0; i < run.length && element != list->end(); ++i, ++element) {
                if (auto* parameter = dynamic_cast<Parameter*>(*element))
                    inserted.emplace_back(parameter);
            }
            break;
        case ChildChangeList::MovedHere:
            step(1);
            break;
        default:
            break;
        }
    }
    for (ParameterBox& box : inserted) {
        // A slot may have removed or deleted a later one meanwhile.
        Parameter* parameter = box.get();
        if (!parameter || parameter->parent() != list)
            continue;
        const std::string identifier = parameter->name.value();
        parameterInserted(box, identifier);
    }
}

} // namespace Ptv::MVXDataControl
