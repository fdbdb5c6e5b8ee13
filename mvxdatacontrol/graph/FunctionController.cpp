/*
 * Gives access to a package function's data, renames it through an undoable edit, and merges two
 * sources of change into one `changed` signal: a change of the function's value and the
 * `graphChanged` of the graph held there. Construction listens to the value only; graph changes
 * are heard once `connectToGraph` has run, which `FunctionListener` does after the controller is
 * made. Getters read the data afresh at each call and give empty text, zero or null when the box
 * is empty.
 */
#include "mvxdatacontrol/graph/FunctionController.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "data/AttachedListener.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Function.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FunctionListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::FuncGraph;
using Ptv::MVXData::Content::Function;

FunctionController::FunctionController(const FunctionBox& function)
    : m_function(function)
{
    Function* data = m_function.get();
    // An empty box leaves a controller without attributes controller or listener; the getters
    // still work on it.
    if (!data)
        return;
    m_attributes = std::make_unique<AttributesController>(
        Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Attributes>(&data->attributes));
    m_valueListener.connect([this](const Ptv::Data::DataMessage&) {
        // Follows the new graph before announcing: a slot of `changed` may end this controller, so
        // nothing that uses it can come after.
        connectToGraph();
        emitChanged();
    });
    data->paramValue.addListener(m_valueListener);
}

FunctionController::~FunctionController()
{
    // The graph is cut off first, so no change is announced while the members are being torn down.
    m_graphConnection.disconnect();
    m_attributes.reset();
}

QSharedPointer<FunctionController> FunctionController::fromFunctionBox(const FunctionBox& function)
{
    Function* data = function.get();
    if (!data)
        return {};
    // Goes through the listener because a controller constructed directly would be a second one
    // for the same function, and deaf to its graph until `connectToGraph` is called.
    return FunctionListener::fromBox(function);
}

void FunctionController::connectToGraph()
{
    // Dropped even when no new graph is found, so a value that no longer holds a graph leaves no
    // link to the former one. This also makes repeated calls harmless: one connection at most
    // remains.
    m_graphConnection.disconnect();
    if (FuncGraphController* graph = getGraphController())
        m_graphConnection = graph->graphChanged.connect([this] { emitChanged(); });
}

void FunctionController::emitChanged()
{
    // A function calling itself would hear its own change again through
    // its instance node: announce it once.
    if (m_announcing)
        return;
    m_announcing = true;
    // Reset also when a slot throws, and only while the controller lives
    // (its last holder may let it go in a slot).
    const Ptv::Core::LifeGuard alive(m_life);
    // Declared after `alive`, hence run before it is destroyed; the guard reads it by reference.
    const auto announced = qScopeGuard([this, &alive] {
        if (alive)
            m_announcing = false;
    });
    changed();
}

FuncGraphController* FunctionController::getGraphController() const
{
    Function* data = m_function.get();
    auto* graph = data ? data->paramValue.childAs<FuncGraph>() : nullptr;
    return graph ? FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(graph)) : nullptr;
}

QString FunctionController::getIdentifier() const
{
    Function* data = m_function.get();
    return data ? QString::fromStdString(data->identifier.value()) : QString();
}

QString FunctionController::getLabel() const
{
    Function* data = m_function.get();
    return data ? QString::fromStdString(data->attributes.label.value()) : QString();
}

QString FunctionController::getDescription() const
{
    Function* data = m_function.get();
    return data ? QString::fromStdString(data->attributes.description.value()) : QString();
}

unsigned int FunctionController::getType() const
{
    Function* data = m_function.get();
    return data ? data->type.value() : 0u;
}

std::uint32_t FunctionController::getUid() const
{
    Function* data = m_function.get();
    // Zero also stands for an empty box, so callers cannot tell that case from a stored zero.
    return data ? data->uid.value() : 0u;
}

void FunctionController::setIdentifier(const QString& identifier)
{
    Function* data = m_function.get();
    if (!data)
        return;
    const QString made =
        DataTools::getValidIdentifier(DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(data)), identifier);
    // Made valid, an identifier keeps what is not ASCII: one that a package
    // cannot store (U+FFFF, say) is refused.
    if (!isStorableText(made))
        return;
    const std::string valid = made.toStdString();
    // The edit captures copies of the box and the text, not `this`, so it does not depend on the
    // controller.
    const FunctionBox function = m_function;
    GraphEdits::run(
        [function, valid](Ptv::Data::ModificationContext& context) {
            // Fetched again inside the edit; if the function is gone, false is returned and
            // nothing is set.
            Function* target = function.get();
            if (!target)
                return false;
            target->identifier.setValue(context, valid);
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::FunctionController", "Set Group Identifier"));
}

} // namespace Ptv::MVXDataControl
