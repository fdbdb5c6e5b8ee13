// Helpers for the tests that record edits of a data tree and play them back.
#pragma once

#include <memory>

#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"

namespace TestSupport {

// Runs an edit in a committed context and returns its history.
template <typename F>
std::shared_ptr<Ptv::Data::HistoryScratch> edit(F function)
{
    auto history = std::make_shared<Ptv::Data::HistoryScratch>();
    Ptv::Data::ModificationContext context(history);
    function(context);
    return history;
}

// Applies a history (undo or redo) and returns the opposite one.
inline std::shared_ptr<Ptv::Data::HistoryScratch> replay(const std::shared_ptr<Ptv::Data::HistoryScratch>& history)
{
    auto opposite = std::make_shared<Ptv::Data::HistoryScratch>();
    Ptv::Data::ModificationContext context(opposite, Ptv::Data::ModificationContext::HistoryMode);
    history->apply(context);
    return opposite;
}

} // namespace TestSupport
