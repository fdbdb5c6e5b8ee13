#include "mvxdatacontrol/graph/GraphEdits.h"

#include "core/ComponentsTable.h"
#include "data/CommandDataModification.h"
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
    // Without the modifier an edit can still join a running modification,
    // as a nested command: one that answers false is taken back.
    if (Ptv::Data::ModificationContext::current())
        Ptv::Data::CommandDataModification(wrapped, undoText, mergeKey).execute();
    return done;
}

} // namespace Ptv::MVXDataControl::GraphEdits
