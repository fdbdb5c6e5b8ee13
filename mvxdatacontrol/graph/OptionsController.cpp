/*
 * Reads and edits a flat list of named text options and keeps m_names, a mirror of their names in
 * list order. Edits go through GraphEdits::run and change just the data; the signal is raised from
 * the listeners, so a change made elsewhere is announced the same way as one made here. List
 * messages are replayed by m_sequence through the insert, remove and move steps, while messages
 * from a single option go to onOptionMessage. The mirror is needed because a removal step gives a
 * position, not a name.
 */
#include "mvxdatacontrol/graph/OptionsController.h"

#include <algorithm>

#include <QCoreApplication>

#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Option.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::Option;
using Ptv::MVXData::Content::Options;

namespace {

QString optionsUndoText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXDataControl::OptionsController", text);
}

// Names may repeat in the list. Lookups and single writes go through this scan, so they all act on
// the earliest option of a name and leave later ones untouched.
Option* firstOptionNamed(const Options& options, const std::string& name)
{
    for (Ptv::Data::BaseObject* child : options) {
        auto* option = static_cast<Option*>(child);
        if (option->name.value() == name)
            return option;
    }
    return nullptr;
}

/// Whether the option's name lies under the prefix ("prefix/..."; every name
/// for an empty prefix).
bool isUnderOptionPrefix(const std::string& name, const std::string& prefix)
{
    if (prefix.empty())
        return true;
    // The size test comes first so that the index of the slash is inside the name. For the prefix
    // "color", "color/hue" matches, while "color" itself is too short and "colorful" has 'f' at
    // index 5.
    return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 && name[prefix.size()] == '/';
}

} // namespace

OptionsController::OptionsController(const OptionsBox& options)
    : m_options(options)
    , m_sequence(nameSteps())
{
    m_listListener.connect(this, &OptionsController::onListMessage);
    m_optionListener.connect(this, &OptionsController::onOptionMessage);
    Options* list = m_options.get();
    if (!list)
        return;
    list->addListener(m_listListener);
    // Comes after the listeners are connected, because the insert step hands m_optionListener to
    // the options it meets.
    m_sequence.fill(*list);
}

OptionsController::~OptionsController()
{
    // The option listener may stand on options parked in the undo history;
    // they drop the dead entry when it goes.
    if (Options* list = m_options.get()) {
        for (Ptv::Data::BaseObject* child : *list)
            child->removeListener(&m_optionListener);
    }
}

QString OptionsController::follow(Option* option)
{
    if (!option)
        return {};
    // The remove step leaves the listener on the option, so one that returns to the list, for
    // instance by undo, may still carry it; the test keeps it from being added twice.
    if (!option->hasListener(&m_optionListener))
        option->addListener(m_optionListener);
    return QString::fromStdString(option->name.value());
}

Ptv::Data::ChildChangeSequence::Steps OptionsController::nameSteps()
{
    Ptv::Data::ChildChangeSequence::Steps steps;
    steps.insert = [this](std::size_t at, std::size_t, Ptv::Data::BaseObject* child) {
        auto* option = static_cast<Option*>(child);
        const QString name = follow(option);
        // The position is clamped to the end: with three names, an insert at 5 lands at 3. A null
        // child still takes a slot, with an empty name, so that later positions stay in line with
        // the list.
        m_names.insert(m_names.begin() + std::ptrdiff_t(std::min(at, m_names.size())), name);
        if (option)
            optionChanged(name, QVariant(QString::fromStdString(option->value.value())));
    };
    steps.remove = [this](std::size_t at) {
        if (at >= m_names.size())
            return;
        // Copied before the erase, since the signal below still needs the name once its slot is
        // gone.
        const QString name = m_names[at];
        m_names.erase(m_names.begin() + std::ptrdiff_t(at));
        optionChanged(name, QVariant());
    };
    // The target index counts after the removal: moving 0 to 2 in [a, b, c] first gives [b, c],
    // then [b, c, a]. No signal is raised, as neither names nor texts change.
    steps.move = [this](std::size_t from, std::size_t to) {
        if (from >= m_names.size() || to >= m_names.size())
            return;
        const QString name = m_names[from];
        m_names.erase(m_names.begin() + std::ptrdiff_t(from));
        m_names.insert(m_names.begin() + std::ptrdiff_t(to), name);
    };
    return steps;
}

void OptionsController::onListMessage(const Ptv::Data::DataMessage& message)
{
    if (Options* list = m_options.get())
        m_sequence.replay(*list, message.changes);
}

void OptionsController::onOptionMessage(const Ptv::Data::DataMessage& message)
{
    auto* option = dynamic_cast<Option*>(message.object.get());
    // Options taken out of the list keep the listener, so a message can come from one that has
    // another parent; it is dropped here.
    if (!option || option->parent() != m_options.get())
        return;
    // A renamed option: the mirror keeps names so that a later removal is
    // announced under the name it then has.
    const std::int64_t index = m_options->indexOf(option);
    const QString name = QString::fromStdString(option->name.value());
    // The index comes from the live list, but the mirror follows by messages and may be shorter at
    // this moment; a position it does not have yet is not written.
    if (index >= 0 && std::size_t(index) < m_names.size())
        m_names[std::size_t(index)] = name;
    optionChanged(name, QVariant(QString::fromStdString(option->value.value())));
}

QVariant OptionsController::getOption(const QString& name, const QVariant& defaultValue) const
{
    if (Options* list = m_options.get()) {
        // The default stands for a missing option, not for an empty one: an option that holds an
        // empty text gives that empty text.
        if (Option* option = firstOptionNamed(*list, name.toStdString()))
            return QVariant(QString::fromStdString(option->value.value()));
    }
    return defaultValue;
}

OptionsController::OptionBox OptionsController::findOption(const QString& name) const
{
    Options* list = m_options.get();
    return list ? OptionBox(firstOptionNamed(*list, name.toStdString())) : OptionBox();
}

QMap<QString, QVariant> OptionsController::getOptions(const QString& prefix) const
{
    QMap<QString, QVariant> result;
    Options* list = m_options.get();
    if (!list)
        return result;
    const std::string head = prefix.toStdString();
    for (Ptv::Data::BaseObject* child : *list) {
        auto* option = static_cast<Option*>(child);
        const std::string& name = option->name.value();
        if (!isUnderOptionPrefix(name, head))
            continue;
        // Drops the prefix and its slash: with "a/b" as prefix, "a/b/c" is cut at 4 and gives "c".
        // An option named "a/b/" gives an empty key.
        const std::string key = head.empty() ? name : name.substr(head.size() + 1);
        result.insert(QString::fromStdString(key), QVariant(QString::fromStdString(option->value.value())));
    }
    return result;
}

bool OptionsController::applyOption(Ptv::Data::ModificationContext& context, Options& options, const std::string& name,
                                    const std::string& value)
{
    Option* option = firstOptionNamed(options, name);
    if (option) {
        // Removes a single option: if two share the name, the second becomes the one that
        // getOption finds. An empty text for a name not in the list changes nothing.
        if (value.empty())
            options.eraseObject(context, option);
        else
            option->value.setValue(context, value);
    } else if (!value.empty()) {
        DataController::createOption(context, options, name, value);
    }
    return true;
}

// Clears the group first, then appends. Each name built below lies under the prefix, and the map's
// keys are unique, so a new option cannot share its name with one that survived the clearing.
bool OptionsController::applyOptions(Ptv::Data::ModificationContext& context, const OptionsBox& options,
                                     const QString& prefix, const QMap<QString, QVariant>& values,
                                     bool keepEmptyValues)
{
    Options* list = options.get();
    if (!list)
        return true;
    const std::string head = prefix.toStdString();
    if (head.empty()) {
        if (!list->empty())
            list->eraseRange(context, 0, list->size());
    } else {
        std::size_t index = 0;
        while (index < list->size()) {
            auto* option = static_cast<Option*>(list->at(index));
            // The index stays put after an erase because the next option moves into the slot. With
            // "p" and [p/a, p/b, q], index 0 is erased twice, then q is passed over.
            if (isUnderOptionPrefix(option->name.value(), head))
                list->eraseRange(context, index, 1);
            else
                ++index;
        }
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const std::string text = it.value().toString().toStdString();
        if (text.empty() && !keepEmptyValues)
            continue;
        const std::string name = head.empty() ? it.key().toStdString() : head + "/" + it.key().toStdString();
        DataController::createOption(context, *list, name, text);
    }
    return true;
}

void OptionsController::setOption(const QString& name, const QVariant& value)
{
    const std::string key = name.toStdString();
    const std::string text = value.toString().toStdString();
    Options* list = m_options.get();
    // A text the package cannot store is refused before any step is made.
    if (!list || !isStorableText(key) || !isStorableText(text))
        return;
    if (Option* option = firstOptionNamed(*list, key); option && option->value.value() == text)
        return;
    // The step captures the box and the texts by value, so it does not depend on this controller,
    // and it asks the box for the list again when it runs.
    const OptionsBox options = m_options;
    GraphEdits::run(
        [options, key, text](Ptv::Data::ModificationContext& context) {
            Options* target = options.get();
            return target ? applyOption(context, *target, key, text) : true;
        },
        optionsUndoText("Set Option"));
}

void OptionsController::setOptions(const QMap<QString, QVariant>& options, const QString& prefix,
                                   bool keepEmptyValues, const QString& undoText, const QString& mergeKey)
{
    if (!isStorableText(prefix))
        return;
    // Checks the whole map before the edit starts, so one text that cannot be stored refuses the
    // group and leaves the old options in place.
    for (auto it = options.constBegin(); it != options.constEnd(); ++it) {
        if (!isStorableText(it.key()) || !isStorableText(it.value().toString()))
            return;
    }
    const OptionsBox list = m_options;
    GraphEdits::run(
        [list, options, prefix, keepEmptyValues](Ptv::Data::ModificationContext& context) {
            return applyOptions(context, list, prefix, options, keepEmptyValues);
        },
        undoText.isEmpty() ? optionsUndoText("Set Options") : undoText, mergeKey);
}

} // namespace Ptv::MVXDataControl
