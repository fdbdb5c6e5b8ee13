/*
 * Keeps a controller for each annotation of an MDL annotation list and builds typed access to the
 * known annotations on top. Readers find an annotation by its key, a database name without
 * signature, and turn its argument values into texts, numbers or flags. Writers find or create the
 * annotation and set its arguments through edits. Changes of the list come back as data messages,
 * which rebuild the controllers and have range bounds reconciled. The controllers must stay in the
 * order of the data list, because removal works by position.
 */
#include "mdldatacontrol/MDLAnnotationListController.h"

#include <unordered_map>

#include <QCoreApplication>

#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLArray.h"
#include "iray/types/MDLBoolean.h"
#include "iray/types/MDLEnum.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLTypeArray.h"
#include "iray/types/MDLTypeBoolean.h"
#include "iray/types/MDLTypeString.h"
#include "iray/types/PredefinedTypes.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldatacontrol/IRayContextAccess.h"
#include "mdldatacontrol/MDLAnnotationController.h"
#include "mdldatacontrol/MDLAnnotationParamController.h"
#include "mdldatacontrol/MDLControllerFunctions.h"
#include "mdldatacontrol/MDLOperandConversions.h"
#include "mdldatacontrol/MDLRangeReconciler.h"
#include "core/CommandGroupBlock.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Zel::MDLDataControl {

using Zel::MDLData::MDLAnnotationNames;
using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLAnnotationList;

namespace {

// A free function has no tr() of its own, so the translation context is given by hand. It must
// stay the same for texts to be found in the translation files.
QString annotationListText(const char* text)
{
    return QCoreApplication::translate("Zel::MDLDataControl::MDLAnnotationListController", text);
}

Ptv::IRay::Type::SPtr stringAnnotationType()
{
    return Ptv::IRay::MDLTypeString::create(Ptv::IRay::Type::None);
}

// An empty text stands for three cases alike: no annotation, no readable value, and a value whose
// text is empty. Callers that must tell them apart have to ask for the annotation itself.
std::string annotationValueText(const MDLAnnotationListController::AnnotationSPtr& annotation)
{
    const Ptv::IRay::Data::SPtr value = annotation ? annotation->getValue() : nullptr;
    return value ? value->toString() : std::string();
}

// An annotation without a readable value adds nothing, so the result can be shorter than the
// input: three annotations of which the second has no value give two texts. An index into the
// texts is therefore no index into the annotations.
QList<std::string> firstArgumentTexts(const MDLAnnotationListController::Annotations& annotations)
{
    QList<std::string> texts;
    for (const auto& annotation : annotations) {
        if (const Ptv::IRay::Data::SPtr value = annotation->getValue())
            texts.append(value->toString());
    }
    return texts;
}

/// The key of the program's own sampler usage annotation.
const std::string& samplerUsageKey()
{
    // Worked out once, on first use. The lookup sends this key through annotationKey again, so
    // that function has to give a finished key back unchanged; the range keys rely on the same.
    static const std::string key = MDLAnnotationListController::annotationKey(MDLAnnotationNames::database().samplerUsage);
    return key;
}

} // namespace

MDLAnnotationListController::MDLAnnotationListController(const ListBox& list)
    : m_list(list)
{
    MDLAnnotationList* data = m_list.get();
    // With no list behind the box the controller stays empty and gets no listener: lookups find
    // nothing and createAnnotation returns null.
    if (!data)
        return;
    m_annotations.reserve(data->size());
    for (MDLAnnotation* annotation : data->items())
        m_annotations.push_back(MDLAnnotationController::create(MDLAnnotationController::AnnotationBox(annotation)));
    // The handler is connected before the listener is added to the data, so no message can arrive
    // without a receiver. The controllers already exist by then, so the first rebuild has
    // something to reuse.
    m_listener.connect(this, &MDLAnnotationListController::onDataMessage);
    data->addListener(m_listener);
}

MDLAnnotationListController::~MDLAnnotationListController() = default;

MDLAnnotationListController::SPtr MDLAnnotationListController::create(const ListBox& list)
{
    return std::make_shared<MDLAnnotationListController>(list);
}

// Reduces a name to what all overloads of an annotation share: it is brought into database form,
// loses its signature, and is normalised once more. Stored names with "(float,float)" or
// "(int,int)" behind the same base thus give one key. Both sides of a comparison must pass through
// here.
std::string MDLAnnotationListController::annotationKey(const std::string& name)
{
    return Ptv::IRay::toMDLDatabaseName(Ptv::IRay::getNameWithoutSignature(Ptv::IRay::toMDLDatabaseName(name)));
}

void MDLAnnotationListController::onDataMessage(const Ptv::Data::DataMessage& message)
{
    MDLAnnotationList* data = m_list.get();
    if (!data)
        return;
    // A structural change rebuilds the controllers whether it came from a command, undo or redo,
    // since this test does not ask for a command context. Only the reconciling below does.
    if (message.has(Ptv::Data::MessageKind::ChildrenInserted | Ptv::Data::MessageKind::ChildrenRemoved
                    | Ptv::Data::MessageKind::ChildMoved))
        rebuildControllers();
    // A bound written by a command is reconciled in its step; undo and redo
    // bring back what that step wrote.
    Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::ofCommand(message.context);
    if (message.has(Ptv::Data::MessageKind::DescendantChanged) && context)
        MDLRangeReconciler::reconcile(*data, message, *context);
}

// Brings m_annotations back in line with the data list, in its order. An annotation that stays
// keeps its controller object, so pointers held elsewhere and signal connections survive an
// insertion, removal or move; only new annotations get new controllers.
void MDLAnnotationListController::rebuildControllers()
{
    MDLAnnotationList* data = m_list.get();
    if (!data)
        return;
    // The controllers the list keeps, found by their annotation in one pass.
    std::unordered_map<const MDLAnnotation*, AnnotationSPtr> kept;
    kept.reserve(m_annotations.size());
    // The map shares ownership, so the controllers live on while the new vector is built. If
    // several have lost their annotation they meet under the null key, where emplace keeps the
    // first.
    for (const AnnotationSPtr& annotation : m_annotations)
        kept.emplace(annotation->getAnnotation().get(), annotation);
    Annotations rebuilt;
    rebuilt.reserve(data->size());
    for (MDLAnnotation* annotation : data->items()) {
        auto found = kept.find(annotation);
        // Moving the controller out leaves a null pointer in the map entry. The second test keeps
        // such a spent entry from being put into the list as a null controller.
        if (found != kept.end() && found->second) {
            rebuilt.push_back(std::move(found->second));
        } else {
            rebuilt.push_back(MDLAnnotationController::create(MDLAnnotationController::AnnotationBox(annotation)));
        }
    }
    // The old vector is held until the function returns, so controllers that dropped out of the
    // list are destroyed only after the signal has been handled. Receivers already see the new
    // list when they ask for it.
    Annotations previous;
    previous.swap(m_annotations);
    m_annotations = std::move(rebuilt);
    Q_EMIT signalListChanged();
}

// ---- Lookup -------------------------------------------------------------------

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getAnnotation(const std::string& name) const
{
    // The key is computed once for the wanted name and anew for each stored one, so the caller may
    // pass a name with or without signature. Of several matches the first in list order wins;
    // getAnnotations returns them all.
    const std::string key = annotationKey(name);
    for (const AnnotationSPtr& annotation : m_annotations) {
        if (annotationKey(annotation->getName()) == key)
            return annotation;
    }
    return nullptr;
}

MDLAnnotationListController::Annotations MDLAnnotationListController::getAnnotations(const std::string& name) const
{
    const std::string key = annotationKey(name);
    Annotations found;
    for (const AnnotationSPtr& annotation : m_annotations) {
        if (annotationKey(annotation->getName()) == key)
            found.push_back(annotation);
    }
    return found;
}

MDLAnnotationListController::Annotations MDLAnnotationListController::getAuthorAnnotations() const
{
    return getAnnotations(MDLAnnotationNames::database().author);
}

MDLAnnotationListController::Annotations MDLAnnotationListController::getContributorAnnotations() const
{
    return getAnnotations(MDLAnnotationNames::database().contributor);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getCopyrightNoticeAnnotation() const
{
    return getAnnotation(MDLAnnotationNames::database().copyrightNotice);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getDescriptionAnnotation() const
{
    return getAnnotation(MDLAnnotationNames::database().description);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getDisplayNameAnnotation() const
{
    return getAnnotation(MDLAnnotationNames::database().displayName);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getGammaTypeAnnotation() const
{
    return getAnnotation(MDLAnnotationNames::database().gammaType);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getHiddenAnnotation() const
{
    return getAnnotation(MDLAnnotationNames::database().hidden);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getInGroupAnnotation() const
{
    return getAnnotation(MDLAnnotationNames::database().inGroup);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getKeyWordsAnnotation() const
{
    return getAnnotation(MDLAnnotationNames::database().keyWords);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getVisibleByDefaultAnnotation() const
{
    return getAnnotation(MDLAnnotationNames::database().visibleByDefault);
}

// Looks for the usage annotation first and for the program's own one only when that is absent. If
// a list has both, reading and writing go to the former.
MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getSamplerUsageAnnotation() const
{
    if (AnnotationSPtr usage = getAnnotation(MDLAnnotationNames::database().usage))
        return usage;
    return getAnnotation(samplerUsageKey());
}

// ---- Values ---------------------------------------------------------------------

QList<std::string> MDLAnnotationListController::getAuthors() const
{
    return firstArgumentTexts(getAuthorAnnotations());
}

QList<std::string> MDLAnnotationListController::getContributors() const
{
    return firstArgumentTexts(getContributorAnnotations());
}

QList<std::string> MDLAnnotationListController::getInGroup() const
{
    QList<std::string> groups;
    const AnnotationSPtr annotation = getInGroupAnnotation();
    if (!annotation)
        return groups;
    // Empty levels are left out, so the position in the result need not be the level: arguments
    // "A", "" and "C" give two entries, "A" and "C".
    for (const auto& parameter : annotation->getParameters()) {
        const Ptv::IRay::Data::SPtr value = parameter->getValue();
        const std::string text = value ? value->toString() : std::string();
        if (!text.empty())
            groups.append(text);
    }
    return groups;
}

QList<std::string> MDLAnnotationListController::getKeyWords() const
{
    QList<std::string> words;
    const AnnotationSPtr annotation = getKeyWordsAnnotation();
    // The keywords are one array in the first argument, not one argument per word. The cast also
    // takes in a missing annotation, a missing value and a value of another type: each gives null
    // and so an empty list.
    const auto array = std::dynamic_pointer_cast<Ptv::IRay::MDLArray>(annotation ? annotation->getValue() : nullptr);
    if (!array)
        return words;
    for (const Ptv::IRay::Data::SPtr& element : array->getElements()) {
        // Elements that are not strings are passed over; empty strings are kept, unlike in
        // getInGroup.
        if (const auto text = std::dynamic_pointer_cast<Ptv::IRay::MDLString>(element))
            words.append(text->toString());
    }
    return words;
}

std::string MDLAnnotationListController::getCopyrightNotice() const
{
    return annotationValueText(getCopyrightNoticeAnnotation());
}

std::string MDLAnnotationListController::getSamplerUsage() const
{
    return annotationValueText(getSamplerUsageAnnotation());
}

QString MDLAnnotationListController::getDescription() const
{
    return QString::fromStdString(annotationValueText(getDescriptionAnnotation()));
}

QString MDLAnnotationListController::getDisplayName() const
{
    return QString::fromStdString(annotationValueText(getDisplayNameAnnotation()));
}

// The code 0 is also the answer when there is no annotation or its value is not an enum, so 0
// alone does not prove that a gamma type was set.
int MDLAnnotationListController::getGammaType() const
{
    const AnnotationSPtr annotation = getGammaTypeAnnotation();
    const auto value = std::dynamic_pointer_cast<Ptv::IRay::MDLEnum>(annotation ? annotation->getValue() : nullptr);
    return value ? value->getValue() : 0;
}

// Presence alone decides. The annotation is created without arguments, so there is no value to
// read; setHidden accordingly adds or removes it instead of writing one.
bool MDLAnnotationListController::isHidden() const
{
    return getHiddenAnnotation() != nullptr;
}

// True needs an annotation with a boolean value that is set. A missing annotation reads the same
// as an explicit false.
bool MDLAnnotationListController::isVisibleByDefault() const
{
    const AnnotationSPtr annotation = getVisibleByDefaultAnnotation();
    const auto value = std::dynamic_pointer_cast<Ptv::IRay::MDLBoolean>(annotation ? annotation->getValue() : nullptr);
    return value && value->getValue();
}

// ---- Writers --------------------------------------------------------------------

void MDLAnnotationListController::writeValue(const QString& groupName,
                                             const std::function<AnnotationSPtr()>& getOrCreateAnnotation,
                                             const Ptv::IRay::Data::SPtr& value)
{
    // A value a package cannot store is refused before its annotation is
    // made: no empty annotation, no undo step.
    if (!isStorableData(value))
        return;
    // Opened before the callback runs, so that making the annotation and writing its value fall
    // into one group. This is why callers pass a function instead of a finished annotation.
    const Ptv::Core::CommandGroupBlock group(groupName);
    if (const AnnotationSPtr annotation = getOrCreateAnnotation())
        annotation->setValue(value);
}

void MDLAnnotationListController::setRepeatedTexts(const std::string& signature, const QString& groupName,
                                                   const QList<std::string>& texts)
{
    // All texts are checked before the first change, so one that cannot be stored leaves the whole
    // set as it was, not half written.
    for (const std::string& text : texts) {
        if (!isStorableData(Ptv::IRay::MDLString::create(text)))
            return;
    }
    const Ptv::Core::CommandGroupBlock group(groupName);
    // A local copy of the matching controllers. Creating and removing below may rebuild
    // m_annotations, which would upset a loop running over the member itself.
    Annotations annotations = getAnnotations(signature);
    const std::size_t wanted = std::size_t(texts.size());
    // Counts the missing annotations from the starting size: with one present and three texts it
    // runs for 1 and 2 and creates two. As the index moves on even when a creation fails, the loop
    // cannot run forever.
    for (std::size_t index = annotations.size(); index < wanted; ++index) {
        if (AnnotationSPtr created = createAnnotation(signature, {{"name", stringAnnotationType()}}))
            annotations.push_back(created);
    }
    // The surplus annotations furthest down the list go.
    while (annotations.size() > wanted) {
        removeAnnotation(annotations.back());
        annotations.pop_back();
    }
    // Bounded by the annotations, not the texts: after a failed creation there are fewer of them.
    // There are never more at this point, so each index is valid in texts.
    for (std::size_t index = 0; index < annotations.size(); ++index)
        annotations[index]->setValue(Ptv::IRay::MDLString::create(texts[qsizetype(index)]));
}

void MDLAnnotationListController::setAuthors(const QList<std::string>& authors)
{
    setRepeatedTexts(MDLAnnotationNames::database().author, annotationListText("Set Author"), authors);
}

void MDLAnnotationListController::setContributors(const QList<std::string>& contributors)
{
    setRepeatedTexts(MDLAnnotationNames::database().contributor, annotationListText("Set Contributors"),
                     contributors);
}

void MDLAnnotationListController::setInGroup(const QList<std::string>& groups)
{
    // Only the first three entries count, here and in the writing loop. Of five entries, the last
    // two are neither checked nor written, so they cannot cause a refusal.
    for (qsizetype index = 0; index < 3 && index < groups.size(); ++index) {
        if (!isStorableData(Ptv::IRay::MDLString::create(groups[index])))
            return;
    }
    const AnnotationSPtr annotation = getOrCreateInGroupAnnotation();
    if (!annotation)
        return;
    const Ptv::Core::CommandGroupBlock group(annotationListText("Set In Group"));
    const auto& parameters = annotation->getParameters();
    // An existing annotation is taken as it is and may have fewer than three arguments, hence the
    // third bound.
    for (std::size_t index = 0; index < 3 && index < std::size_t(groups.size()) && index < parameters.size(); ++index)
        parameters[index]->setValue(Ptv::IRay::MDLString::create(groups[qsizetype(index)]), false);
}

void MDLAnnotationListController::setKeyWords(const QList<std::string>& keyWords)
{
    for (const std::string& word : keyWords) {
        if (!isStorableData(Ptv::IRay::MDLString::create(word)))
            return;
    }
    const Ptv::Core::CommandGroupBlock group(annotationListText("Set Keywords"));
    Ptv::IRay::Context* context = currentIRayContext();
    if (!context)
        return;
    // The array is built through the data factory, which needs the renderer's context; without a
    // started renderer the keywords are not written.
    const auto array = Ptv::IRay::MDLArray::create(Ptv::IRay::DataFactory(context),
                                                   Ptv::IRay::MDLTypeArray::create(stringAnnotationType()));
    // The array must have its full size before the elements are assigned by index. An empty word
    // list is no removal: it goes the same way and writes an array of length zero.
    if (!array || !array->resize(std::uint64_t(keyWords.size())))
        return;
    for (qsizetype index = 0; index < keyWords.size(); ++index)
        array->getElements()[std::size_t(index)] = Ptv::IRay::MDLString::create(keyWords[index]);
    // The annotation is asked for last, when the array is complete, so a failure above leaves no
    // new annotation behind.
    if (const AnnotationSPtr annotation = getOrCreateKeyWordsAnnotation())
        annotation->setValue(array);
}

void MDLAnnotationListController::setCopyrightNotice(const std::string& text)
{
    writeValue(annotationListText("Set Copyright Notice"), [this] { return getOrCreateCopyrightNoticeAnnotation(); },
               Ptv::IRay::MDLString::create(text));
}

void MDLAnnotationListController::setSamplerUsage(const std::string& text)
{
    writeValue(annotationListText("Set Sampler Usage"), [this] { return getOrCreateSamplerUsageAnnotation(); },
               Ptv::IRay::MDLString::create(text));
}

void MDLAnnotationListController::setDescription(const QString& text)
{
    writeValue(annotationListText("Set Description"), [this] { return getOrCreateDescriptionAnnotation(); },
               Ptv::IRay::MDLString::create(text.toStdString()));
}

void MDLAnnotationListController::setDisplayName(const QString& text)
{
    writeValue(annotationListText("Set Display Name"), [this] { return getOrCreateDisplayNameAnnotation(); },
               Ptv::IRay::MDLString::create(text.toStdString()));
}

// False means that the enum type could not be obtained or does not know the code; the list is
// untouched then. The code is checked against the type before an annotation can be made for it.
bool MDLAnnotationListController::setGammaType(int code)
{
    Ptv::IRay::Context* context = currentIRayContext();
    const auto type = context ? Ptv::IRay::getPredefinedEnumType(*context, 1, Ptv::IRay::Type::None) : nullptr;
    if (!type || !type->findValue(code))
        return false;
    const auto value = Ptv::IRay::MDLEnum::create(type);
    if (!value || !value->setValue(code))
        return false;
    writeValue(annotationListText("Set Gamma Type"), [this] { return getOrCreateGammaTypeAnnotation(); }, value);
    return true;
}

void MDLAnnotationListController::setHidden(bool hidden)
{
    const Ptv::Core::CommandGroupBlock group(annotationListText("Set Hidden"));
    if (hidden) {
        getOrCreateHiddenAnnotation();
    } else if (const AnnotationSPtr annotation = getHiddenAnnotation()) {
        removeAnnotation(annotation);
    }
}

void MDLAnnotationListController::setVisibleByDefault(bool visible)
{
    writeValue(annotationListText("Set Visible By Default Usage"),
               [this] { return getOrCreateVisibleByDefaultAnnotation(); }, Ptv::IRay::MDLBoolean::create(visible));
}

// ---- Creation and removal ---------------------------------------------------

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::createAnnotation(const std::string& signature,
                                                                                          const Arguments& arguments)
{
    if (!m_list)
        return nullptr;
    // The edit function works on copies and touches no member of this controller. The shared box
    // carries the new annotation out of it and stays empty if the edit does not get as far as the
    // insertion.
    const ListBox list = m_list;
    auto created = std::make_shared<MDLAnnotationController::AnnotationBox>();
    // Inside a running edit (a node being added) the annotation joins it.
    runMDLEdit(
        [list, signature, arguments, created](Ptv::Data::ModificationContext& context) {
            MDLAnnotationList* target = list.get();
            if (!target)
                return false;
            auto* annotation = new MDLAnnotation();
            // The annotation is filled while it is not yet part of the list, so its name and
            // arguments need no history of their own. The insertion through the context is the
            // change that matters for undo.
            annotation->mdlPath.setValueNoHistory(signature);
            const Ptv::IRay::DataFactory factory(currentIRayContext());
            for (const Argument& argument : arguments) {
                // Each argument starts with the value the factory makes for its type. Once
                // released, the operand belongs to the argument list. If no operand can be made,
                // that argument is left out and later ones move up, so positions then differ from
                // those in the arguments passed in.
                if (auto operand = createOperandFromData(argument.name, factory.createData(argument.type), false))
                    annotation->arguments.pushBackNoHistory(operand.release());
            }
            // The list takes the annotation at its end. The box is set only after that, so it
            // never names an annotation that was not inserted.
            target->pushBack(context, annotation);
            *created = MDLAnnotationController::AnnotationBox(annotation);
            return true;
        },
        QCoreApplication::translate("QObject", "Add new MDL annotation"));
    const MDLAnnotation* annotation = created->get();
    if (!annotation)
        return nullptr;
    // When the insertion has already been reported, the rebuild has made the controller and it is
    // returned from here. The search runs backwards because new annotations are appended.
    for (auto it = m_annotations.rbegin(); it != m_annotations.rend(); ++it) {
        if ((*it)->getAnnotation().get() == annotation)
            return *it;
    }
    // Made inside a modification that is still running: its controller
    // comes now, and the rebuild at its commit keeps it.
    AnnotationSPtr controller = MDLAnnotationController::create(*created);
    // Appending mirrors the insertion at the end of the data list and so keeps both in the same
    // order, which removeAnnotation depends on.
    m_annotations.push_back(controller);
    return controller;
}

// The arguments matter only for a new annotation. An existing one is returned unchanged, even if
// its signature or arguments differ, so callers cannot count on the argument layout they passed.
MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreate(const std::string& signature,
                                                                                     const Arguments& arguments)
{
    if (AnnotationSPtr existing = getAnnotation(signature))
        return existing;
    return createAnnotation(signature, arguments);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreateCopyrightNoticeAnnotation()
{
    return getOrCreate(MDLAnnotationNames::database().copyrightNotice, {{"copyright", stringAnnotationType()}});
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreateDescriptionAnnotation()
{
    return getOrCreate(MDLAnnotationNames::database().description, {{"description", stringAnnotationType()}});
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreateDisplayNameAnnotation()
{
    return getOrCreate(MDLAnnotationNames::database().displayName, {{"name", stringAnnotationType()}});
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreateGammaTypeAnnotation()
{
    if (AnnotationSPtr existing = getGammaTypeAnnotation())
        return existing;
    Ptv::IRay::Context* context = currentIRayContext();
    // Must ask for the same enum type as setGammaType, so that the value written there fits the
    // argument made here.
    const auto type = context ? Ptv::IRay::getPredefinedEnumType(*context, 1, Ptv::IRay::Type::None) : nullptr;
    if (!type)
        return nullptr;
    return createAnnotation(MDLAnnotationNames::database().gammaType, {{"type", type}});
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreateHiddenAnnotation()
{
    return getOrCreate(MDLAnnotationNames::database().hidden, {});
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreateInGroupAnnotation()
{
    return getOrCreate(MDLAnnotationNames::database().inGroup, {{"group", stringAnnotationType()},
                                                                {"subgroup", stringAnnotationType()},
                                                                {"subsubgroup", stringAnnotationType()}});
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreateKeyWordsAnnotation()
{
    return getOrCreate(MDLAnnotationNames::database().keyWords,
                       {{"words", Ptv::IRay::MDLTypeArray::create(stringAnnotationType())}});
}

// Finds either kind of sampler usage annotation, so an existing one of the program's own kind is
// written in place. A new one is always made as the usage annotation.
MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreateSamplerUsageAnnotation()
{
    if (AnnotationSPtr existing = getSamplerUsageAnnotation())
        return existing;
    return createAnnotation(MDLAnnotationNames::database().usage, {{"hint", stringAnnotationType()}});
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getOrCreateVisibleByDefaultAnnotation()
{
    return getOrCreate(MDLAnnotationNames::database().visibleByDefault,
                       {{"visible", Ptv::IRay::MDLTypeBoolean::create(Ptv::IRay::Type::None)}});
}

MDLAnnotationListController::AnnotationSPtr
MDLAnnotationListController::getOrCreateStringAnnotation(const std::string& signature, const std::string& argumentName)
{
    return getOrCreate(signature, {{argumentName, stringAnnotationType()}});
}

void MDLAnnotationListController::removeAnnotation(const AnnotationSPtr& annotation)
{
    const MDLAnnotationList* data = m_list.get();
    if (!data || !annotation)
        return;
    std::size_t position = 0;
    // Compares controller objects, not names, so the right one goes when several annotations share
    // a key. A controller that is not in this list ends the loop at the size and nothing is
    // removed.
    while (position < m_annotations.size() && m_annotations[position] != annotation)
        ++position;
    // The position comes from the controllers but is used on the data list, so it has to be valid
    // in both.
    if (position >= m_annotations.size() || position >= data->size())
        return;
    const ListBox list = m_list;
    Ptv::MVXDataControl::GraphEdits::run(
        [list, position](Ptv::Data::ModificationContext& context) {
            MDLAnnotationList* target = list.get();
            // Checked again inside the edit, against the list as it is at that moment; returning
            // false reports that nothing was changed.
            if (!target || position >= target->size())
                return false;
            target->eraseRange(context, position, 1);
            return true;
        },
        annotationListText("Remove MDL annotation"));
}

// ---- Ranges -----------------------------------------------------------------------

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getRangeAnnotation(bool hard) const
{
    return getAnnotation(hard ? MDLRangeReconciler::hardRangeKey() : MDLRangeReconciler::softRangeKey());
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getSoftRangeAnnotation() const
{
    return getRangeAnnotation(false);
}

MDLAnnotationListController::AnnotationSPtr MDLAnnotationListController::getHardRangeAnnotation() const
{
    return getRangeAnnotation(true);
}

// Without an annotation the outputs keep what the caller put in them. With one, both are
// overwritten, and a bound that is not found by name becomes null.
void MDLAnnotationListController::getRangeParameters(const AnnotationSPtr& annotation,
                                                     std::shared_ptr<MDLAnnotationParamController>& min,
                                                     std::shared_ptr<MDLAnnotationParamController>& max)
{
    if (!annotation)
        return;
    min = annotation->getParameter("min");
    max = annotation->getParameter("max");
}

Ptv::IRay::Data::SPtr MDLAnnotationListController::getParameterValue(const AnnotationSPtr& annotation,
                                                                     const std::string& name)
{
    const auto parameter = annotation ? annotation->getParameter(name) : nullptr;
    return parameter ? parameter->getValue() : nullptr;
}

Ptv::IRay::Data::SPtr MDLAnnotationListController::getRangeMin(bool hard) const
{
    return getParameterValue(getRangeAnnotation(hard), "min");
}

Ptv::IRay::Data::SPtr MDLAnnotationListController::getRangeMax(bool hard) const
{
    return getParameterValue(getRangeAnnotation(hard), "max");
}

void MDLAnnotationListController::getRangeValues(const AnnotationSPtr& annotation, Ptv::IRay::Data::SPtr& min,
                                                 Ptv::IRay::Data::SPtr& max)
{
    std::shared_ptr<MDLAnnotationParamController> minParameter;
    std::shared_ptr<MDLAnnotationParamController> maxParameter;
    getRangeParameters(annotation, minParameter, maxParameter);
    // An output is replaced only if its parameter exists, so a caller can preset a fallback. A
    // parameter without a readable value still overwrites it with null.
    if (minParameter)
        min = minParameter->getValue();
    if (maxParameter)
        max = maxParameter->getValue();
}

void MDLAnnotationListController::getRangeValues(bool hard, Ptv::IRay::Data::SPtr& min,
                                                 Ptv::IRay::Data::SPtr& max) const
{
    getRangeValues(getRangeAnnotation(hard), min, max);
}

// Finds or makes a range annotation for a key without signature. An existing range is returned
// whatever its type, so the given type decides only what a new one looks like, and a null type is
// an obstacle only then.
MDLAnnotationListController::AnnotationSPtr
MDLAnnotationListController::getOrCreateRangeAnnotation(const std::string& signatureBase,
                                                        const Ptv::IRay::Type::SPtr& type)
{
    if (AnnotationSPtr existing = getAnnotation(signatureBase))
        return existing;
    if (!type)
        return nullptr;
    // The signature repeats the type's simple name for both bounds: for float, "(float,float)" is
    // added to the base. The key strips this part again, so the next lookup by base finds the
    // annotation.
    const std::string simple = Ptv::IRay::getSimpleName(type->getName().str());
    const std::string signature =
        Ptv::IRay::toMDLDatabaseName(signatureBase + "(" + simple + "," + simple + ")");
    return createAnnotation(signature, {{"min", type}, {"max", type}});
}

MDLAnnotationListController::AnnotationSPtr
MDLAnnotationListController::getOrCreateRangeAnnotation(bool hard, const Ptv::IRay::Type::SPtr& type)
{
    return getOrCreateRangeAnnotation(hard ? MDLRangeReconciler::hardRangeKey() : MDLRangeReconciler::softRangeKey(),
                                      type);
}

MDLAnnotationListController::AnnotationSPtr
MDLAnnotationListController::getOrCreateSoftRangeAnnotation(const Ptv::IRay::Type::SPtr& type)
{
    return getOrCreateRangeAnnotation(false, type);
}

MDLAnnotationListController::AnnotationSPtr
MDLAnnotationListController::getOrCreateHardRangeAnnotation(const Ptv::IRay::Type::SPtr& type)
{
    return getOrCreateRangeAnnotation(true, type);
}

bool MDLAnnotationListController::setParameterValue(const AnnotationSPtr& annotation, const std::string& name,
                                                    const Ptv::IRay::Data::SPtr& value)
{
    // A null value is turned away before the lookup, so it counts as a refused write and does not
    // reach the parameter.
    const auto parameter = annotation && value ? annotation->getParameter(name) : nullptr;
    return parameter && parameter->setValue(value, false);
}

bool MDLAnnotationListController::setRangeMin(bool hard, const Ptv::IRay::Data::SPtr& value)
{
    if (!value)
        return false;
    // The value's type shapes a range that does not exist yet. It is made with both bounds, of
    // which only min is written here; max keeps the factory's starting value.
    return setParameterValue(getOrCreateRangeAnnotation(hard, value->getType()), "min", value);
}

bool MDLAnnotationListController::setRangeMax(bool hard, const Ptv::IRay::Data::SPtr& value)
{
    if (!value)
        return false;
    return setParameterValue(getOrCreateRangeAnnotation(hard, value->getType()), "max", value);
}

bool MDLAnnotationListController::setRangeValues(const AnnotationSPtr& annotation, const Ptv::IRay::Data::SPtr& min,
                                                 const Ptv::IRay::Data::SPtr& max)
{
    std::shared_ptr<MDLAnnotationParamController> minParameter;
    std::shared_ptr<MDLAnnotationParamController> maxParameter;
    getRangeParameters(annotation, minParameter, maxParameter);
    bool written = true;
    if (minParameter && min)
        written = minParameter->setValue(min, false);
    if (maxParameter)
        written = maxParameter->setValue(max, false) && written;
    return written;
}

bool MDLAnnotationListController::setRange(bool hard, const Ptv::IRay::Data::SPtr& min,
                                           const Ptv::IRay::Data::SPtr& max)
{
    // Both bounds are required before anything is created, so a half-given range leaves no
    // annotation behind.
    if (!min || !max)
        return false;
    // The type of min stands for both bounds when the range has to be made.
    return setRangeValues(getOrCreateRangeAnnotation(hard, min->getType()), min, max);
}

} // namespace Zel::MDLDataControl
