/*
 * Keeps one shared controller per annotation name for a single annotation list and makes further
 * ones when a name is first asked for. An index from stored names and keys to the first matching
 * annotation lets the list be walked once for all controllers. A change of the list rebuilds the
 * index and then tells each controller, through follow, which annotation it now stands for. Two
 * ways lead to a new controller, getAnnotation for plain values and getRangeAnnotation for ranges,
 * and both take the annotation from storedUnder and register through addController.
 */
#include "moduledatacontrol/ModuleAnnotationListController.h"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "core/FirstFailure.h"
#include "data/DataMessage.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/Metadata.h"
#include "module/QualifiedName.h"
#include "module/Value.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleAnnotationController.h"
#include "moduledatacontrol/ModuleRangeAnnotationController.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::Type;
using Ptv::Module::Value;
using Zel::MDLData::MDLAnnotationNames;
using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLOperandBase;
using Zel::MDLData::Content::MDLOperandValue;

namespace {

const MDLAnnotationNames::Keys& annotationKeys()
{
    return MDLAnnotationNames::keys();
}

Type stringType()
{
    return Type(Type::KindString);
}

Type boolType()
{
    return Type(Type::KindBool);
}

/// The type of the annotation's first value argument of a known kind.
Type argumentType(const MDLAnnotation& annotation)
{
    for (const MDLOperandBase* operand : annotation.arguments.items()) {
        const auto* value = dynamic_cast<const MDLOperandValue*>(operand);
        if (!value)
            continue;
        Type type = Type::fromString(value->type.value());
        if (type.getKind() != Type::KindEmpty)
            return type;
    }
    return Type();
}

std::string annotationText(const std::shared_ptr<ModuleAnnotationController>& controller)
{
    return controller ? ModuleAnnotationListController::getText(controller->getValue()) : std::string();
}

} // namespace

ModuleAnnotationListController::ModuleAnnotationListController(const AnnotationListBox& annotationList)
    : m_annotationList(annotationList)
{
    // Adoption builds the index and reads the list as it is; changes are heard only from
    // addListener on. Without a list there is nothing to hear, and controllers made later read
    // their defaults.
    adoptAnnotations();
    if (auto* list = m_annotationList.get()) {
        m_listListener.connect([this](const Ptv::Data::DataMessage&) { onListChanged(); });
        list->addListener(m_listListener);
    }
}

void ModuleAnnotationListController::indexAnnotations()
{
    m_firstByName.clear();
    const auto* list = m_annotationList.get();
    m_indexedCount = list ? list->size() : 0;
    if (!list)
        return;
    // Up to two entries per annotation: the stored name and, if it has one, the key.
    m_firstByName.reserve(list->size() * 2);
    for (MDLAnnotation* annotation : list->items()) {
        const std::string& stored = annotation->mdlPath.value();
        // try_emplace keeps the entry already there, so with two annotations of one key the key
        // leads to the earlier one, as in a walk from the front.
        m_firstByName.try_emplace(stored, annotation);
        const std::string& key = MDLAnnotationNames::keyOf(stored);
        if (!key.empty())
            m_firstByName.try_emplace(key, annotation);
    }
}

MDLAnnotation* ModuleAnnotationListController::storedUnder(const std::string& name)
{
    const auto* list = m_annotationList.get();
    if (!list || !list->isAttachedToRoot())
        return nullptr;
    // Annotations stored or taken without history announce nothing.
    if (list->size() != m_indexedCount)
        indexAnnotations();
    const auto found = m_firstByName.find(name);
    if (found == m_firstByName.end())
        return nullptr;
    MDLAnnotation* annotation = found->second.get();
    // The entry holds only if the annotation still exists, still belongs to this list and still
    // goes by the name.
    if (annotation && annotation->parent() == list
        && ModuleAnnotationController::isStoredUnder(annotation->mdlPath.value(), name))
        return annotation;
    // Changed within a modification that has not been announced yet.
    indexAnnotations();
    // Searched afresh, because the rebuild cleared the map and ended the earlier iterator. The new
    // entry needs no check, having just been read from the list.
    const auto again = m_firstByName.find(name);
    return again != m_firstByName.end() ? again->second.get() : nullptr;
}

void ModuleAnnotationListController::onListChanged()
{
    indexAnnotations();
    // A controller's listeners may make controllers (or end this one):
    // the controllers as they were, this one checked after each.
    const std::vector<AnnotationPtr> controllers = m_controllers;
    const QPointer<ModuleAnnotationListController> alive(this);
    Ptv::Core::FirstFailure failure;
    for (const AnnotationPtr& controller : controllers) {
        failure.run([&] { controller->follow(storedUnder(controller->getInfo().name)); });
        // The next round would use this object again through storedUnder.
        if (!alive)
            break;
    }
    failure.rethrow();
}

void ModuleAnnotationListController::addController(const AnnotationPtr& controller)
{
    // The vector serves the walk over all controllers, the map the search by name; both share
    // ownership, so a controller lives at least as long as this object. Callers look for an
    // existing one first, so that each name is entered once.
    m_controllers.push_back(controller);
    m_byName.emplace(controller->getInfo().name, controller);
}

void ModuleAnnotationListController::adoptAnnotations()
{
    indexAnnotations();
    const auto* list = m_annotationList.get();
    if (!list)
        return;
    for (const MDLAnnotation* annotation : list->items()) {
        const Type type = argumentType(*annotation);
        if (type.getKind() == Type::KindEmpty)
            continue;
        const std::string& stored = annotation->mdlPath.value();
        bool isSoftRange = false;
        if (MDLAnnotationNames::isRange(stored, &isSoftRange)) {
            // The bounds are stored one by one: the range's type is the
            // two-component vector of their type.
            getRangeAnnotation(isSoftRange, ModuleRangeAnnotationController::rangeTypeOf(type));
            continue;
        }
        const std::string& key = MDLAnnotationNames::keyOf(stored);
        // A name is adopted once: for a second annotation of it, getAnnotation returns the
        // controller made for the first, and the first one's type stays.
        getAnnotation(Ptv::Module::removeTrailingScope(key.empty() ? stored : key), type);
    }
}

ModuleAnnotationListController::~ModuleAnnotationListController()
{
    // The listener is a member of this object, so it must be taken off the list before it ends.
    // Controllers still held elsewhere keep their last binding, but are no longer told of list
    // changes from here.
    if (auto* list = m_annotationList.get())
        list->removeListener(&m_listListener);
}

std::shared_ptr<ModuleAnnotationListController>
ModuleAnnotationListController::create(const AnnotationListBox& annotationList)
{
    return std::make_shared<ModuleAnnotationListController>(annotationList);
}

ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getAnnotation(const std::string& name,
                                                                                           const Type& type)
{
    // An existing controller is returned whatever type is asked for; type counts only for a new
    // one.
    if (AnnotationPtr existing = findAnnotation(name))
        return existing;
    // The ranges are stored as two bounds: only a range controller reads them.
    if (const std::optional<bool> isSoftRange = getRangeKind(name))
        return getRangeAnnotation(*isSoftRange, type);
    // A null from storedUnder means that the controller starts unbound: it reads the default and
    // can create the annotation on setValue.
    auto controller = std::make_shared<ModuleAnnotationController>(
        m_annotationList, ModuleAnnotationController::AnnotationInfo{name, type}, storedUnder(name));
    addController(controller);
    return controller;
}

ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getAnnotation(const std::string& name)
{
    return getAnnotation(name, stringType());
}

ModuleAnnotationListController::AnnotationPtr
ModuleAnnotationListController::findAnnotation(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found != m_byName.end() ? found->second : nullptr;
}

std::shared_ptr<ModuleRangeAnnotationController> ModuleAnnotationListController::getRangeAnnotation(bool isSoftRange,
                                                                                                   const Type& type)
{
    const std::string& name = getRangeAnnotationName(isSoftRange);
    // Requests for a range name end up here, also those made through getAnnotation, so the
    // controller kept under such a name is a range controller and the cast succeeds.
    if (AnnotationPtr existing = findAnnotation(name))
        return std::dynamic_pointer_cast<ModuleRangeAnnotationController>(existing);
    auto controller = std::make_shared<ModuleRangeAnnotationController>(
        isSoftRange, m_annotationList, ModuleAnnotationController::AnnotationInfo{name, type}, storedUnder(name));
    addController(controller);
    // Emitted after registration, so a receiver that asks for the range gets this controller
    // instead of making another. Ranges adopted in the constructor are announced before anyone can
    // connect.
    Q_EMIT signalRangeAdded(isSoftRange);
    return controller;
}

bool ModuleAnnotationListController::hasRangeAnnotation(bool isSoftRange) const
{
    // Tells whether a range controller has been made; the controller stays when its annotation is
    // removed, so the answer stays true.
    return findAnnotation(getRangeAnnotationName(isSoftRange)) != nullptr;
}

// clang-format off
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getAuthorAnnotation() { return getAnnotation(annotationKeys().author, stringType()); }
// These getters make the controller on first use, also while the annotation is absent, and are
// therefore not const. The type given here yields to the one found in the list when the annotation
// was adopted.
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getContributorAnnotation() { return getAnnotation(annotationKeys().contributor, stringType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getCopyrightNoticeAnnotation() { return getAnnotation(annotationKeys().copyrightNotice, stringType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getDescriptionAnnotation() { return getAnnotation(annotationKeys().description, stringType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getDisplayNameAnnotation() { return getAnnotation(annotationKeys().displayName, stringType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getGammaTypeAnnotation() { return getAnnotation(annotationKeys().gammaType, stringType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getHiddenAnnotation() { return getAnnotation(annotationKeys().hidden, boolType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getInGroupAnnotation() { return getAnnotation(annotationKeys().inGroup, stringType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getKeyWordsAnnotation() { return getAnnotation(annotationKeys().keyWords, stringType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getSamplerUsageAnnotation() { return getAnnotation(annotationKeys().samplerUsage, stringType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getVisibleByDefaultAnnotation() { return getAnnotation(annotationKeys().visibleByDefault, boolType()); }
ModuleAnnotationListController::AnnotationPtr ModuleAnnotationListController::getVisibleIfAnnotation() { return getAnnotation(annotationKeys().visibleIf, stringType()); }
// clang-format on

QString ModuleAnnotationListController::getDescription()
{
    return QString::fromStdString(annotationText(getDescriptionAnnotation()));
}

QString ModuleAnnotationListController::getDisplayName()
{
    return QString::fromStdString(annotationText(getDisplayNameAnnotation()));
}

std::vector<std::string> ModuleAnnotationListController::getInGroupPath()
{
    // Empty parts are dropped: for a//b/ the steps start at 0, 2, 3 and 5 and yield a and b. Empty
    // text yields an empty path.
    const std::string text = annotationText(getInGroupAnnotation());
    std::vector<std::string> path;
    std::size_t start = 0;
    while (start <= text.size()) {
        // find gives npos when no slash is left, and min caps it at the text's end. Uncapped, end
        // + 1 would wrap to 0 and the loop would begin again.
        const std::size_t end = std::min(text.find('/', start), text.size());
        if (end > start)
            path.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return path;
}

void ModuleAnnotationListController::applyToMetadata(Ptv::Module::Metadata& metadata) const
{
    // Only existing controllers are asked, as this const method must not make any. A text without
    // a controller leaves the metadata's own text as it is, whereas both ranges are set in each
    // case, from a default-made Range if there is no controller.
    const auto& keys = annotationKeys();
    if (const AnnotationPtr description = findAnnotation(keys.description))
        metadata.setDescription(annotationText(description));
    if (const AnnotationPtr displayName = findAnnotation(keys.displayName))
        metadata.setDisplayName(annotationText(displayName));
    if (const AnnotationPtr group = findAnnotation(keys.inGroup))
        metadata.setGroup(annotationText(group));
    const auto rangeOf = [this](bool isSoftRange) {
        const auto controller =
            std::dynamic_pointer_cast<ModuleRangeAnnotationController>(findAnnotation(getRangeAnnotationName(isSoftRange)));
        return controller ? controller->getRange() : ModuleRangeAnnotationController::Range();
    };
    auto [hardMin, hardMax] = rangeOf(false);
    auto [softMin, softMax] = rangeOf(true);
    metadata.setHardRange(std::move(hardMin), std::move(hardMax));
    metadata.setSoftRange(std::move(softMin), std::move(softMax));
}

const std::string& ModuleAnnotationListController::getRangeAnnotationName(bool isSoftRange)
{
    return isSoftRange ? annotationKeys().softRange : annotationKeys().hardRange;
}

std::optional<bool> ModuleAnnotationListController::getRangeKind(const std::string& name)
{
    // Three answers: true for soft, false for hard, nothing for other names. Callers must test the
    // optional itself before its bool, or a hard range looks like no range.
    if (name == annotationKeys().softRange)
        return true;
    if (name == annotationKeys().hardRange)
        return false;
    return std::nullopt;
}

std::string ModuleAnnotationListController::getText(const Value& value, bool* ok)
{
    // The text alone cannot tell an empty string from a value that is no string; ok, which may be
    // null, can.
    const auto* text = value.get<std::string>();
    if (ok)
        *ok = text != nullptr;
    return text ? *text : std::string();
}

} // namespace Zel::ModuleDataControl
