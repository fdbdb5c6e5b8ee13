#pragma once

#include <functional>

#include <QString>

namespace Ptv::Data {
class ModificationContext;
}

/// The one way the graph controllers run an undoable edit.
namespace Ptv::MVXDataControl::GraphEdits {

using Edit = std::function<bool(Ptv::Data::ModificationContext&)>;

/// Runs the edit as one undoable command named by the undo text through the
/// registered data modifier (inside the running modification when there is
/// one). True when the edit ran and returned true (its changes were kept).
bool run(const Edit& edit, const QString& undoText);
/// The same with a merge key: consecutive edits with the same non-empty key
/// become one undo step.
bool run(const Edit& edit, const QString& undoText, const QString& mergeKey);

} // namespace Ptv::MVXDataControl::GraphEdits
