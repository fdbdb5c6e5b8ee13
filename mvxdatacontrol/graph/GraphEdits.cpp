#include "mvxdatacontrol/graph/GraphEdits.h"

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"

namespace Ptv::MVXDataControl::GraphEdits {

bool run(const Edit& edit, const QString& undoText)
{
    return run(edit, undoText, QString());
}

bool run(const Edit& edit, const QString& undoText, const QString& mergeKey)
{
    bool done = false;
    auto wrapped = [&edit, &done](Ptv::Data::ModificationContext& context) {
        done = edit(context);
        return done;
    };
    if (const auto modifier = Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>()) {
        modifier->executeModification(wrapped, undoText, mergeKey);
        return done;
    }
    if (Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::current())
        return wrapped(*context);
    return false;
}

} // namespace Ptv::MVXDataControl::GraphEdits
