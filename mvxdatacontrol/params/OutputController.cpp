/*
 * Gives one graph output a getter and setter interface, looking the object up through its box on
 * each call so that a destroyed output reads as empty or zero. Texts of the output itself go
 * through setGraphOutputText. Texture format, mipmaps and user tags live in a separate root
 * output, which findRootOutput matches by uid and setRootOutputField writes. Both helpers hand a
 * closure to GraphEdits::run, and that closure looks its target up again. Setters emit no signal
 * themselves: listeners attached in the constructor turn data changes into the signals, whatever
 * caused the change.
 */
#include "mvxdatacontrol/params/OutputController.h"

#include <functional>

#include <QObject>

#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/ListKeyIndex.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/UsagesController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::RootOutput;

namespace {

using OutputTextMember = Ptv::Data::Attribute<std::string>& (*)(GraphOutput&);

// The member argument picks the attribute to write. It is a plain function pointer, so callers can
// pass only lambdas without captures. The closure takes the box by value and returns false when
// the output is gone by the time it runs.
void setGraphOutputText(const OutputController::OutputBox& box, OutputTextMember member, const QString& given,
                        const QString& undoText)
{
    // A text the package cannot store is refused before any step is made.
    if (!isStorableText(given))
        return;
    // Converted up front and captured by value, so the closure does not depend on the caller's
    // QString.
    const std::string text = given.toStdString();
    GraphEdits::run(
        [box, member, text](Ptv::Data::ModificationContext& context) {
            GraphOutput* output = box.get();
            if (!output)
                return false;
            member(*output).setValue(context, text);
            return true;
        },
        undoText);
}

// Callers pass the result of findRootOutput directly, so an empty box is a normal input and ends
// here before an edit is started. True means that the edit was handed to GraphEdits::run; the
// closure's own result is not passed on.
bool setRootOutputField(const OutputController::RootOutputBox& root,
                        const std::function<void(Ptv::Data::ModificationContext&, RootOutput&)>& write,
                        const QString& undoText)
{
    if (!root || !root->isAttachedToRoot())
        return false;
    GraphEdits::run(
        [root, write](Ptv::Data::ModificationContext& context) {
            RootOutput* target = root.get();
            if (!target)
                return false;
            write(context, *target);
            return true;
        },
        undoText);
    return true;
}

} // namespace

// With an empty box the controller still exists, but it has no usages controller and listens to
// nothing, so its signals stay silent and getUsagesController returns null.
OutputController::OutputController(const OutputBox& output)
    : m_output(output)
{
    GraphOutput* data = m_output.get();
    if (!data)
        return;
    m_usages = std::make_unique<UsagesController>(
        Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::Usage>>(&data->usages));
    // The handlers capture this, which the deleted copy operations keep valid. The signals carry
    // the value read back through the getter, not something taken from the message.
    m_identifierListener.connect([this](const Ptv::Data::DataMessage&) { identifierChanged(getIdentifier()); });
    m_labelListener.connect([this](const Ptv::Data::DataMessage&) { labelChanged(getLabel()); });
    m_outputListener.connect([this](const Ptv::Data::DataMessage&) { outputChanged(); });
    data->identifier.addListener(m_identifierListener);
    data->attributes.label.addListener(m_labelListener);
    data->addListener(m_outputListener);
}

// Defined here because the header only forward-declares UsagesController, and unique_ptr needs the
// complete type to delete it. Members go in reverse order of declaration, so the listeners are
// destroyed before the signals they emit.
OutputController::~OutputController() = default;

QString OutputController::getIdentifier() const
{
    GraphOutput* data = m_output.get();
    return data ? QString::fromStdString(data->identifier.value()) : QString();
}

std::uint32_t OutputController::getUid() const
{
    GraphOutput* data = m_output.get();
    return data ? data->uid.value() : 0;
}

QString OutputController::getLabel() const
{
    GraphOutput* data = m_output.get();
    return data ? QString::fromStdString(data->attributes.label.value()) : QString();
}

QString OutputController::getDescription() const
{
    GraphOutput* data = m_output.get();
    return data ? QString::fromStdString(data->attributes.description.value()) : QString();
}

QString OutputController::getGroup() const
{
    GraphOutput* data = m_output.get();
    return data ? QString::fromStdString(data->group.value()) : QString();
}

QString OutputController::getVisibleIfCondition() const
{
    GraphOutput* data = m_output.get();
    return data ? QString::fromStdString(data->visibleIf.value()) : QString();
}

// 0 means that the output is gone; a live output that never set its channels gives 1.
unsigned int OutputController::getTypeFlags() const
{
    GraphOutput* data = m_output.get();
    return data ? data->channels.value() : 0u;
}

// The position is looked up on each call, so it follows reordering. A negative result of indexOf
// becomes 0xFFFFFFFF, while an index of 2 is returned as 2.
std::uint32_t OutputController::getIndex() const
{
    GraphOutput* data = m_output.get();
    if (!data || !data->isAttachedToRoot())
        return 0xFFFFFFFFu;
    auto* list = Ptv::Data::findParent<Ptv::MVXData::Content::GraphOutputsList>(data);
    if (!list)
        return 0xFFFFFFFFu;
    const std::int64_t index = list->indexOf(data);
    return index < 0 ? 0xFFFFFFFFu : std::uint32_t(index);
}

// The link between the two objects is the uid alone, not a pointer. The box returned is not tested
// for being attached to the root; the getters and setRootOutputField do that themselves.
OutputController::RootOutputBox OutputController::findRootOutput() const
{
    GraphOutput* data = m_output.get();
    if (!data)
        return {};
    auto* graph = Ptv::Data::findParent<Ptv::MVXData::Content::Graph>(data);
    if (!graph)
        return {};
    const std::uint32_t uid = data->uid.value();
    // The root outputs by the uid of their output, through the list's key
    // index: none or the only one is known at once.
    if (ListKeyIndex* index = ListKeyIndex::of(graph->root.rootOutputs, "output"); index && index->isCurrent()) {
        if (index->numberCount(uid) == 0)
            return {};
        if (auto* sole = static_cast<RootOutput*>(index->soleItemWithNumber(uid)))
            return RootOutputBox(sole);
    }
    // Reached when there is no current index, or when it names no sole item because several share
    // the uid. The first in list order wins: with root outputs for 7, 9 and 9, uid 9 gives the
    // second entry.
    for (Ptv::Data::BaseObject* child : graph->root.rootOutputs) {
        auto* root = static_cast<RootOutput*>(child);
        if (root->output.value() == uid)
            return RootOutputBox(root);
    }
    return {};
}

// The root output is searched for on each call, so a replaced one is picked up. A result of 0 can
// be the stored format or the lack of a live root output.
unsigned int OutputController::getTextureFormat() const
{
    const RootOutputBox root = findRootOutput();
    return root && root->isAttachedToRoot() ? root->format.value() : 0u;
}

unsigned int OutputController::getMipmap() const
{
    const RootOutputBox root = findRootOutput();
    return root && root->isAttachedToRoot() ? root->mipmaps.value() : 0u;
}

QString OutputController::getUserTags() const
{
    const RootOutputBox root = findRootOutput();
    return root && root->isAttachedToRoot() ? QString::fromStdString(root->userTag.value()) : QString();
}

void OutputController::setDescription(const QString& description)
{
    setGraphOutputText(
        m_output, [](GraphOutput& output) -> Ptv::Data::Attribute<std::string>& { return output.attributes.description; },
        description, QObject::tr("Set description of output"));
}

void OutputController::setGroup(const QString& group)
{
    setGraphOutputText(
        m_output, [](GraphOutput& output) -> Ptv::Data::Attribute<std::string>& { return output.group; },
        group, QObject::tr("Set group of graph output"));
}

// The valid form is worked out before the edit, so the stored identifier, and the one
// identifierChanged announces, can differ from the argument.
void OutputController::setIdentifier(const QString& identifier)
{
    const QString valid = DataTools::getValidIdentifier(
        DataTools::ObjectBox(static_cast<Ptv::Data::BaseObject*>(m_output.get())), identifier);
    // Made valid, an identifier keeps what is not ASCII: one that a package
    // cannot store (U+FFFF, say) is refused as any such text is.
    setGraphOutputText(
        m_output, [](GraphOutput& output) -> Ptv::Data::Attribute<std::string>& { return output.identifier; },
        valid, QObject::tr("Set identifier of graph output"));
}

void OutputController::setLabel(const QString& label)
{
    setGraphOutputText(
        m_output, [](GraphOutput& output) -> Ptv::Data::Attribute<std::string>& { return output.attributes.label; },
        label, QObject::tr("Set label of graph output"));
}

void OutputController::setVisibleIfCondition(const QString& condition)
{
    setGraphOutputText(
        m_output, [](GraphOutput& output) -> Ptv::Data::Attribute<std::string>& { return output.visibleIf; },
        condition, QObject::tr("Set visibleIf expression of graph output"));
}

// The root output is found before the edit starts, and the closure then works on that same object
// instead of searching by uid again.
bool OutputController::setTextureFormat(unsigned int format)
{
    return setRootOutputField(
        findRootOutput(),
        [format](Ptv::Data::ModificationContext& context, RootOutput& root) { root.format.setValue(context, format); },
        QObject::tr("Set Texture Format of output"));
}

bool OutputController::setMipmap(unsigned int mipmap)
{
    return setRootOutputField(
        findRootOutput(),
        [mipmap](Ptv::Data::ModificationContext& context, RootOutput& root) { root.mipmaps.setValue(context, mipmap); },
        QObject::tr("Set mipmaps of output"));
}

// The text is tested here because setRootOutputField sees only a closure, not the text in it.
// False therefore has two causes: a text that cannot be stored, or no live root output.
bool OutputController::setUserTags(const QString& tags)
{
    if (!isStorableText(tags))
        return false;
    const std::string text = tags.toStdString();
    return setRootOutputField(
        findRootOutput(),
        [text](Ptv::Data::ModificationContext& context, RootOutput& root) { root.userTag.setValue(context, text); },
        QObject::tr("Set user tags of output"));
}

} // namespace Ptv::MVXDataControl
