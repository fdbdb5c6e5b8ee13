/*
 * Ties one named annotation of a list to the argument controllers that read and write its value,
 * two of them for a range. Binding is the central state: bind fills the annotation pointer, the
 * argument controllers and the operand listener together, unbind clears them together, and follow
 * decides between the two when the first annotation of the key changes. Values are read through
 * the bound arguments or taken from the type's default. setValue chooses between removing,
 * rewriting and creating the annotation, and expects that a signal receiver may delete the
 * controller while it runs.
 */
#include "moduledatacontrol/ModuleAnnotationController.h"

#include <memory>
#include <optional>
#include <vector>

#include <QCoreApplication>

#include "core/ComponentsTable.h"
#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/MDLOperandValue.h"
#include "moduledatacontrol/ModuleAnnotationParamController.h"
#include "moduledatacontrol/ModuleRangeAnnotationController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "core/CommandGroupBlock.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::Value;
using Zel::MDLData::MDLAnnotationNames;
using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

QString annotationText(const char* text)
{
    return QCoreApplication::translate("Zel::ModuleDataControl::ModuleAnnotationController", text);
}

/// The last value argument of the name (the one a reader of the range takes).
MDLOperandValue* namedArgument(const MDLAnnotation& annotation, const std::string& name)
{
    // The loop does not stop at a match: with two arguments named min holding 0 and 1, the one
    // holding 1 is returned. An operand of the name that is no value operand is passed over.
    MDLOperandValue* found = nullptr;
    for (MDLOperandBase* operand : annotation.arguments.items()) {
        auto* value = dynamic_cast<MDLOperandValue*>(operand);
        if (value && value->name.value() == name)
            found = value;
    }
    return found;
}

// The result says only that a modifier was found, not that the function changed anything. Callers
// that need the outcome take it from state the function sets: a shared flag in runRemoval, the
// binding in setValue.
bool runAnnotationEdit(const Ptv::Data::DataModifierAsync::Function& function, const QString& undoText)
{
    const auto modifier = Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    if (!modifier)
        return false;
    modifier->executeModification(function, undoText);
    return true;
}

} // namespace

// info is copied, not moved, because the same argument list reads info.name and the order in which
// arguments are evaluated is not fixed.
ModuleAnnotationController::ModuleAnnotationController(const AnnotationListBox& annotationList, AnnotationInfo info)
    : ModuleAnnotationController(annotationList, info, false, firstStoredUnder(annotationList, info.name))
{
}

ModuleAnnotationController::ModuleAnnotationController(const AnnotationListBox& annotationList, AnnotationInfo info,
                                                       MDLAnnotation* stored)
    : ModuleAnnotationController(annotationList, std::move(info), false, stored)
{
}

ModuleAnnotationController::ModuleAnnotationController(const AnnotationListBox& annotationList, AnnotationInfo info,
                                                       bool isRange, MDLAnnotation* stored)
    : m_annotationList(annotationList)
    , m_info(std::move(info))
    , m_isRange(isRange)
{
    // The listener gets its callback before follow, since binding registers it with the operands.
    // Each message from an operand is passed on as a value change.
    m_operandListener.connect([this](const Ptv::Data::DataMessage&) { Q_EMIT signalValueChanged(); });
    follow(stored);
}

ModuleAnnotationController::~ModuleAnnotationController()
{
    unbind();
}

bool ModuleAnnotationController::isStoredUnder(const std::string& storedName, const std::string& name)
{
    if (storedName == name)
        return true;
    // The stored name is also compared through its key: description matches
    // mdl::anno::description(string) this way. A stored name without a key gives an empty key,
    // which must not match an empty name.
    const std::string& key = MDLAnnotationNames::keyOf(storedName);
    return !key.empty() && key == name;
}

Value ModuleAnnotationController::getValue() const
{
    if (!m_paramController)
        return Value::createDefault(m_info.type);
    if (!m_isRange)
        return m_paramController->getValue();
    const Value min = m_paramController->getValue();
    const Value max = m_maxController ? m_maxController->getValue() : Value();
    return ModuleRangeAnnotationController::makeRange(m_info.type, min, max);
}

bool ModuleAnnotationController::isValid() const
{
    const auto* list = m_annotationList.get();
    return list && list->isAttachedToRoot();
}

std::pair<std::size_t, bool> ModuleAnnotationController::findAnnotation() const
{
    std::size_t position = 0;
    // Passing a position makes lookUp walk the list, as the bound pointer alone does not know its
    // index.
    const bool found = lookUp(true, &position) != nullptr;
    return {found ? position : 0, found};
}

MDLAnnotation* ModuleAnnotationController::lookUp(bool live, std::size_t* position) const
{
    const auto* list = m_annotationList.get();
    if (!list || (live && !list->isAttachedToRoot()))
        return nullptr;
    // The bound annotation, while it is in the list under the key, is the
    // one found (the list controller rebinds when another becomes the
    // first of the key); the walk is for controllers not bound.
    MDLAnnotation* bound = m_annotation.get();
    if (bound && !position && bound->parent() == list && isStoredUnder(bound->mdlPath.value(), m_info.name))
        return bound;
    return firstStoredUnder(m_annotationList, m_info.name, false, position);
}

MDLAnnotation* ModuleAnnotationController::firstStoredUnder(const AnnotationListBox& annotationList,
                                                            const std::string& name, bool live, std::size_t* position)
{
    auto* list = annotationList.get();
    if (!list || (live && !list->isAttachedToRoot()))
        return nullptr;
    std::size_t index = 0;
    for (MDLAnnotation* annotation : list->items()) {
        if (isStoredUnder(annotation->mdlPath.value(), name)) {
            if (position)
                *position = index;
            return annotation;
        }
        ++index;
    }
    return nullptr;
}

void ModuleAnnotationController::follow(MDLAnnotation* stored)
{
    if (stored) {
        if (m_paramController && m_annotation.get() == stored)
            return;
        // Taken before bind, which drops the old binding first. A change from bound to not bound
        // must be announced too, while staying unbound is silent.
        const bool wasBound = m_paramController != nullptr;
        // An annotation without its arguments leaves none bound.
        if (bind(*stored) || wasBound)
            Q_EMIT signalValueChanged();
        return;
    }
    if (!m_paramController)
        return;
    unbind();
    Q_EMIT signalValueChanged();
}

bool ModuleAnnotationController::bind(MDLAnnotation& annotation)
{
    // The old binding goes first, so an operand bound twice is not listened to twice. All
    // arguments are found before any member is set: a range lacking one bound leaves the
    // controller unbound, not half bound.
    unbind();
    MDLOperandBase* first = nullptr;
    MDLOperandBase* max = nullptr;
    if (m_isRange) {
        first = namedArgument(annotation, "min");
        max = namedArgument(annotation, "max");
        if (!first || !max)
            return false;
    } else {
        if (annotation.arguments.size() == 0)
            return false;
        // Without a range the first argument counts, whatever its name.
        first = annotation.arguments.itemAt(0);
    }
    m_annotation = &annotation;
    m_paramController = ModuleAnnotationParamController::create(ModuleOperandBaseController::OperandBox(first));
    first->addListener(m_operandListener);
    if (max) {
        m_maxController = ModuleAnnotationParamController::create(ModuleOperandBaseController::OperandBox(max));
        max->addListener(m_operandListener);
    }
    return true;
}

void ModuleAnnotationController::unbind()
{
    // An annotation kept for undo may come back: it must not hear twice.
    for (const auto* controller : {m_paramController.get(), m_maxController.get()}) {
        // The operands are reached through the controllers, so the listener comes off before these
        // are reset. An operand that is gone has nothing to be taken off.
        if (controller && controller->getOperand())
            controller->getOperand()->removeListener(&m_operandListener);
    }
    m_paramController.reset();
    m_maxController.reset();
    m_annotation = nullptr;
}

std::string ModuleAnnotationController::storedName() const
{
    const std::string& database = MDLAnnotationNames::databaseName(m_info.name);
    if (database.empty())
        return m_info.name;
    if (!m_isRange)
        return database;
    // A range is stored under the overload of its component type.
    const std::string component = ModuleRangeAnnotationController::componentTypeOf(m_info.type).toString();
    // With a database name N and a component type written float, the result is N(float,float).
    return database + "(" + component + "," + component + ")";
}

bool ModuleAnnotationController::canStore(const Value& value) const
{
    if (value.isEmpty())
        return false;
    if (!m_isRange)
        return storedValueText(value).has_value();
    if (value.getType() != m_info.type)
        return false;
    const auto [min, max] = ModuleRangeAnnotationController::splitRange(value);
    return storedValueText(min).has_value() && storedValueText(max).has_value();
}

MDLAnnotation* ModuleAnnotationController::buildAnnotation(const Value& value) const
{
    // The operands are owned here until all of them exist; an early return frees them, and release
    // below hands them to the annotation.
    std::vector<std::unique_ptr<MDLOperandValue>> arguments;
    if (m_isRange) {
        if (value.getType() != m_info.type)
            return nullptr;
        const auto [min, max] = ModuleRangeAnnotationController::splitRange(value);
        if (min.isEmpty() || max.isEmpty())
            return nullptr;
        // The names matter: bind finds the bounds of a range by them.
        arguments.emplace_back(createValueOperand("min", min, false, false));
        arguments.emplace_back(createValueOperand("max", max, false, false));
    } else {
        arguments.emplace_back(createValueOperand(std::string(), value, false, false));
    }
    // A value that has no stored text makes no operand: no annotation is
    // made of it, rather than one holding a null argument.
    for (const auto& argument : arguments) {
        if (!argument)
            return nullptr;
    }
    // Built without history because it is in no list yet; setValue records the insertion as one
    // step. Until then the caller owns it.
    auto* annotation = new MDLAnnotation();
    annotation->mdlPath.setValueNoHistory(storedName());
    for (auto& argument : arguments)
        annotation->arguments.pushBackNoHistory(argument.release());
    return annotation;
}

bool ModuleAnnotationController::writeValue(const Value& value)
{
    // The argument controllers are held for their calls: a listener of the
    // value may end this controller, and them with it.
    const std::shared_ptr<ModuleAnnotationParamController> first = m_paramController;
    if (!first)
        return false;
    if (!m_isRange)
        return first->setValue(value, false);
    const std::shared_ptr<ModuleAnnotationParamController> last = m_maxController;
    if (value.getType() != m_info.type || !last)
        return false;
    const auto [min, max] = ModuleRangeAnnotationController::splitRange(value);
    if (min.isEmpty() || max.isEmpty())
        return false;
    // Both writes are tried even if the first fails, and only locals are used from here on, since
    // the controller may be gone after the first.
    const bool minWritten = first->setValue(min, false);
    const bool maxWritten = last->setValue(max, false);
    return minWritten && maxWritten;
}

bool ModuleAnnotationController::writeBounds(const Value& min, const Value& max)
{
    // Each bound must have a value operand and a storable value before the edit starts, so a
    // refusal changes nothing. Anything but a bound range is refused as well.
    auto* low = m_paramController ? dynamic_cast<MDLOperandValue*>(m_paramController->getOperand().get()) : nullptr;
    auto* high = m_maxController ? dynamic_cast<MDLOperandValue*>(m_maxController->getOperand().get()) : nullptr;
    if (!m_isRange || !low || !high || min.isEmpty() || max.isEmpty())
        return false;
    const std::optional<std::string> minStored = storedValueText(min);
    const std::optional<std::string> maxStored = storedValueText(max);
    if (!minStored || !maxStored)
        return false;
    const std::string& minText = *minStored;
    const std::string& maxText = *maxStored;
    const std::string minType = min.getType().toString();
    const std::string maxType = max.getType().toString();
    const Ptv::Data::DataPointerBox<MDLOperandValue> minBox(low);
    const Ptv::Data::DataPointerBox<MDLOperandValue> maxBox(high);
    return Ptv::MVXDataControl::GraphEdits::run(
        [minBox, maxBox, minText, maxText, minType, maxType](Ptv::Data::ModificationContext& context) {
            MDLOperandValue* lowBound = minBox.get();
            MDLOperandValue* highBound = maxBox.get();
            if (!lowBound || !highBound)
                return false;
            if (lowBound->type.value() != minType)
                lowBound->type.setValue(context, minType);
            if (lowBound->value.value() != minText)
                lowBound->value.setValue(context, minText);
            if (highBound->type.value() != maxType)
                highBound->type.setValue(context, maxType);
            if (highBound->value.value() != maxText)
                highBound->value.setValue(context, maxText);
            return true;
        },
        QCoreApplication::translate("QObject", "Change Module node value"));
}

bool ModuleAnnotationController::setValue(const Value& value)
{
    // A value that already reads back needs no edit, be it stored or the default of an absent
    // annotation.
    if (value == getValue())
        return true;
    // The default is handled before canStore, since it is expressed by having no annotation. For a
    // bool annotation whose default is false, setting true creates it and setting false afterwards
    // removes it.
    if (value == Value::createDefault(m_info.type)) {
        if (m_paramController && runRemoval())
            Q_EMIT signalValueChanged();
        return true;
    }
    // A value a package cannot store is refused before anything is made or
    // recorded: no annotation, no command group.
    if (!canStore(value))
        return false;

    // The group closes also when a listener throws; a listener of the
    // stored value may end this controller.
    Ptv::Core::CommandGroupBlock group(annotationText("Edit Module annotation"));
    const Ptv::Core::LifeGuard alive(this);
    bool outcome = false;
    // A present annotation is rewritten and not joined by a second one: if it lacks its arguments,
    // writeValue fails and the outcome stays false.
    if (lookUp(true)) {
        outcome = writeValue(value);
    } else if (m_annotationList && !value.isEmpty()) {
        const AnnotationListBox list = m_annotationList;
        runAnnotationEdit(
            [this, list, value](Ptv::Data::ModificationContext& context) {
                auto* target = list.get();
                MDLAnnotation* annotation = target ? buildAnnotation(value) : nullptr;
                if (!annotation)
                    return false;
                // Bound before the insertion, so that a follow called in answer to the list change
                // finds the annotation already bound and returns without a further signal.
                bind(*annotation);
                target->pushBack(context, annotation);
                return true;
            },
            QStringLiteral("Create new anno"));
        // Success is read from the binding made in the edit; alive comes first, as the member must
        // not be read once the controller has ended.
        outcome = alive && m_paramController != nullptr;
    }
    if (outcome && alive)
        Q_EMIT signalValueChanged();
    group.end();
    return outcome;
}

void ModuleAnnotationController::clear()
{
    if (runRemoval())
        Q_EMIT signalValueChanged();
}

bool ModuleAnnotationController::runRemoval()
{
    // Shared because the function object may be copied; the edit and this method then still see
    // the same flag.
    const auto removed = std::make_shared<bool>(false);
    runAnnotationEdit(
        [this, removed](Ptv::Data::ModificationContext& context) {
            auto* list = m_annotationList.get();
            // Not limited to the live tree: a detached list can lose its annotation too.
            MDLAnnotation* annotation = lookUp(false);
            if (!list || !annotation)
                return false;
            // The listener leaves the operands before the annotation is erased, so the erasure is
            // not heard as a value change. With the binding gone, a follow with null stays silent
            // as well, and the callers emit the signal themselves.
            unbind();
            *removed = list->eraseObject(context, annotation);
            return *removed;
        },
        annotationText("Remove Module annotation"));
    return *removed;
}

} // namespace Zel::ModuleDataControl
