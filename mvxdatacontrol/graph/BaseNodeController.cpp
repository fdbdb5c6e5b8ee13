/*
 * Carries invalidation passes from a node to the nodes downstream, spreads output types along
 * links and keeps numbered input copies in step with the connections. A pass has an id and perhaps
 * an origin; a node remembers the last id per origin, so a pass announces itself there once. The
 * pass reaches its starting node first, then walks through the readers of the outputs. Link hooks
 * hand an arriving type to the input before they resize the families. Slots called on the way can
 * delete controllers, this one included, so guards are tested before such objects are touched
 * again.
 */
#include "mvxdatacontrol/graph/BaseNodeController.h"

#include <algorithm>
#include <unordered_set>

#include <QPointer>

#include "core/LifeGuard.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Node.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

namespace {

/// The number of a family member's identifier: 0 for the template itself,
/// N for "template:N"; -1 when the identifier is not a member or its number
/// does not read (no digits, or beyond the cap).
int variadicMemberNumber(const std::string& identifier, const std::string& family)
{
    if (identifier == family)
        return 0;
    // With family "in", "in:3" gives 3 and "in:3b" also gives 3, as reading stops at the first
    // other character; "in:" and "input" give -1. The length test comes first and keeps the index
    // of the colon in range.
    if (identifier.size() <= family.size() + 1 || identifier.compare(0, family.size(), family) != 0 ||
        identifier[family.size()] != ':')
        return -1;
    std::size_t position = family.size() + 1;
    // Spaces and then one plus sign are passed over. A minus sign is not, so "in:-1" has no digits
    // and gives -1.
    while (position < identifier.size() && identifier[position] == ' ')
        ++position;
    if (position < identifier.size() && identifier[position] == '+')
        ++position;
    long long number = 0;
    bool digits = false;
    for (; position < identifier.size(); ++position) {
        const char c = identifier[position];
        if (c < '0' || c > '9')
            break;
        digits = true;
        number = number * 10 + (c - '0');
        // Tested after each digit, so a long run of digits cannot overflow the number: 256 is
        // accepted, 257 gives -1.
        if (number > BaseNodeController::MaxVariadicCopies)
            return -1;
    }
    return digits ? int(number) : -1;
}

std::string variadicMemberIdentifier(const std::string& family, int number)
{
    // Writes the form that variadicMemberNumber reads back: family "in" gives "in" for 0 and
    // "in:3" for 3.
    return number == 0 ? family : family + ":" + std::to_string(number);
}

/// The text with its last "0" replaced by the number.
QString variadicMemberText(const QString& text, int number)
{
    const qsizetype zero = text.lastIndexOf(QLatin1Char('0'));
    if (zero < 0)
        return text;
    QString result = text;
    // Just one character is replaced: "Input 0" with 12 becomes "Input 12", and "Layer 10" with 3
    // becomes "Layer 13". A text without a zero stays the same for every copy.
    result.replace(zero, 1, QString::number(number));
    return result;
}

} // namespace

// The last invalidation id starts at a freshly drawn number instead of 0, so contexts with an id
// no higher than that already count as having invalidated the new node.
BaseNodeController::BaseNodeController(GraphController* graphController, const NodeBox& node)
    : NodeController(node, graphController)
    , m_lastInvalidationId(Ptv::Data::ModificationContext::drawModificationNumber())
{
    m_layoutListener.connect([this](const Ptv::Data::DataMessage&) { guiLayoutChanged(); });
    if (Ptv::MVXData::Content::Node* data = getNodeData())
        data->guiLayout.addListener(m_layoutListener);
}

BaseNodeController::~BaseNodeController()
{
    // If the node data is still in the tree, the readers downstream hear of the departure. The
    // derived part is already destroyed at this point, so the virtual onInvalidated resolves to
    // this class's version.
    if (!m_closing && isNodeAlive()) {
        InvalidationContext context;
        setLastInvalidationId(context);
        invalidateInPass(context, 2);
    }
}

bool BaseNodeController::isNodeAlive() const
{
    Ptv::MVXData::Content::Node* data = getNodeData();
    return data && data->isAttachedToRoot();
}

void BaseNodeController::onInputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link)
{
    // A link lacking an end brings no type, but the families are updated all the same, because
    // they are computed from the connection data and not from the link.
    if (link && link->getOutputConnector() && link->getInputConnector()) {
        OutputConnectorController* output = link->getOutputConnector();
        if (BaseNodeController* source = output->getNodeController())
            updateInputConnectionInfo(source->getResolvedOutputType(output->getIdentifier()),
                                      link->getInputConnector(), context);
    }
    // Null means that copies may only be added; a removed link passed here also lets surplus
    // copies go.
    updateVariadicInputConnectors(nullptr);
}

void BaseNodeController::onInputConnectionRemoved(Ptv::Data::ModificationContext*, ConnectionController* link)
{
    updateVariadicInputConnectors(link);
}

std::optional<BaseNodeController::Routes> BaseNodeController::getPassThroughRouting() const
{
    Ptv::MVXData::Content::Node* data = getNodeData();
    if (!data || !hasGUIConnectionList(*data))
        return std::nullopt;
    const auto& inputs = getInputConnectorControllers();
    const auto& outputs = getOutputConnectorControllers();
    // With several inputs or outputs nothing would tell which input feeds which output, so no
    // route is given.
    if (inputs.size() != 1 || outputs.size() != 1)
        return std::nullopt;
    if (inputs.front()->getConnectionInfo() != outputs.front()->getConnectionInfo())
        return std::nullopt;
    return Routes{{inputs.front()->getIdentifier(), outputs.front()->getOutputUid()}};
}

void BaseNodeController::onInvalidated(const InvalidationContext& context)
{
    invalidated(context);
}

void BaseNodeController::updateInputConnectionInfo(const ConnectorTypeRecord&, InputConnectorController*,
                                                   Ptv::Data::ModificationContext*)
{
}

void BaseNodeController::onConnectedOutputTypeChanged(const ConnectorTypeRecord&, Ptv::Data::ModificationContext*)
{
}

void BaseNodeController::propagateOutputType(Ptv::Data::ModificationContext* context)
{
    // The type is resolved once, and the same record goes to the readers of every output.
    const ConnectorTypeRecord record = getResolvedOutputType(uniqueFilterOutputIdentifier());
    for (OutputConnectorController* output : getOutputConnectorControllers()) {
        for (InputConnectorController* input : output->getConnectedInputs()) {
            BaseNodeController* owner = input->getNodeController();
            if (!owner)
                continue;
            const std::string& identifier = input->getIdentifier();
            // The input must share at least one type flag with the record: 0b11 against 0b10
            // passes, 0b01 against 0b10 gives 0 and is skipped.
            if ((owner->getInputType(identifier).typeFlags & record.typeFlags) == 0)
                continue;
            // The input takes the new type before its owner is told, so an override that reads the
            // input finds it up to date. The base hook does nothing, so the type travels further
            // only where an override passes it on.
            if (owner->hasVariableType(identifier))
                owner->setInputConnectionInfo(identifier, record);
            if (owner->followsNodeType(identifier))
                owner->onConnectedOutputTypeChanged(record, context);
        }
    }
}

// ---- Invalidation -----------------------------------------------------------

void BaseNodeController::invalidate()
{
    if (!isNodeAlive())
        return;
    InvalidationContext context;
    // Stamped before the pass starts, so a receiver that asks isInvalidatedIn about this node
    // already gets true. Kind 2 then reaches the nodes downstream without stamping them.
    setLastInvalidationId(context);
    invalidateInPass(context, 2);
}

void BaseNodeController::invalidateInPass(const InvalidationContext& context, int kind)
{
    const Ptv::Core::LifeGuard alive(this);
    propagateInvalidation(context);
    if (alive)
        notifyInvalidation(context, kind);
}

void BaseNodeController::propagateInvalidation(const InvalidationContext& context)
{
    if (!isNodeAlive() || isReachedInPass(context))
        return;
    const Ptv::Data::BaseObject* origin = context.getOrigin();
    // Passes are recorded per origin, so a newer pass of one origin does not hide an older one of
    // another.
    ReachedPass& reached = origin ? m_reachedPasses[origin] : m_reachedWithoutOrigin;
    reached.origin = context.getOriginBox();
    reached.id = context.getId();
    // The announcement comes after the record: a slot that leads back to this node in the same
    // pass finds it reached and stops there.
    onInvalidated(context);
}

bool BaseNodeController::isReachedInPass(const InvalidationContext& context) const
{
    const Ptv::Data::BaseObject* origin = context.getOrigin();
    // Pass ids start at 1: 0 is "never reached".
    if (!origin)
        return m_reachedWithoutOrigin.id != 0 && m_reachedWithoutOrigin.id >= context.getId();
    const auto found = m_reachedPasses.find(origin);
    if (found == m_reachedPasses.end())
        return false;
    // An entry left by an origin that has died says nothing about a new
    // object that happens to live at the same address.
    if (origin && found->second.origin.get() != origin)
        return false;
    // A later pass covers the earlier ones of its origin: with 7 stored, passes 5 and 7 count as
    // reached and 8 does not.
    return found->second.id >= context.getId();
}

void BaseNodeController::setLastInvalidationId(const InvalidationContext& context)
{
    // A plain assignment, unlike the downstream walk, which only ever raises the id.
    m_lastInvalidationId = context.getId();
}

bool BaseNodeController::isInvalidatedIn(const InvalidationContext& context) const
{
    return m_lastInvalidationId >= context.getId();
}

std::vector<BaseNodeController*> BaseNodeController::downstreamNodeControllers() const
{
    std::vector<BaseNodeController*> result;
    for (OutputConnectorController* output : getOutputConnectorControllers()) {
        for (ConnectorController* linked : output->getConnectedNodes()) {
            if (BaseNodeController* owner = linked->getNodeController())
                result.push_back(owner);
        }
    }
    // Duplicates are not removed, so a node that reads through several links may appear more than
    // once.
    return result;
}

void BaseNodeController::notifyInvalidation(const InvalidationContext& context, int kind)
{
    notifyInvalidation(context, kind, nullptr);
}

void BaseNodeController::notifyInvalidation(const InvalidationContext& context, int kind,
                                            const std::vector<OutputConnectorController*>* from)
{
    // Guarded: a slot of a reached node may delete the controllers met so
    // far, or all of the graph's.
    std::vector<QPointer<BaseNodeController>> stack;
    const auto pushReaders = [&stack](const OutputConnectorController& output) {
        for (ConnectorController* linked : output.getConnectedNodes()) {
            if (BaseNodeController* owner = linked->getNodeController())
                stack.push_back(owner);
        }
    };
    const auto pushDownstream = [&pushReaders](const BaseNodeController& node) {
        for (OutputConnectorController* output : node.getOutputConnectorControllers())
            pushReaders(*output);
    };
    if (!from) {
        pushDownstream(*this);
    } else {
        for (OutputConnectorController* output : *from)
            pushReaders(*output);
    }
    if (stack.empty())
        return;
    // The outermost walk marks the nodes it visits in the nodes themselves;
    // a walk started from inside it (by a receiver of a reached node) keeps
    // its own set, so that it leaves the marks of the outer one alone. Most
    // walks stop after a few nodes (those already reached in the pass): the
    // set grows as needed.
    const bool marking = s_walksRunning == 0;
    // Walk numbers start at 1, so the initial mark 0 means unvisited. A new number outdates all
    // earlier marks without a sweep to clear them.
    const std::uint64_t walk = marking ? ++s_walkNumber : 0;
    // The destructor lowers the count on every way out, an exception from a slot included. A count
    // left too high would keep later walks from using the marks.
    struct RunningWalk
    {
        RunningWalk() { ++s_walksRunning; }
        ~RunningWalk() { --s_walksRunning; }
        RunningWalk(const RunningWalk&) = delete;
        RunningWalk& operator=(const RunningWalk&) = delete;
    } running;
    std::unordered_set<BaseNodeController*> visited;
    while (!stack.empty()) {
        BaseNodeController* node = stack.back();
        stack.pop_back();
        // A QPointer turns null when its controller is deleted, which drops entries that died
        // while they waited on the stack.
        if (!node)
            continue;
        if (marking) {
            if (node->m_visitedInWalk == walk)
                continue;
            node->m_visitedInWalk = walk;
        } else if (!visited.insert(node).second) {
            continue;
        }
        // For kind 1 and context id 9, a node at 6 is stamped 9 and the walk goes on behind it,
        // while a node at 9 ends that branch. Kind 2 ends a branch where the pass has already
        // been. Kind 3 goes on as long as either job was still to be done.
        const bool stale = (kind & 1) && node->m_lastInvalidationId < context.getId();
        if ((kind & 2) && !node->isReachedInPass(context)) {
            // The stamp precedes the announcement, so slots see the new id; afterwards the node
            // may no longer exist.
            if (stale)
                node->m_lastInvalidationId = context.getId();
            const Ptv::Core::LifeGuard reached(node);
            node->propagateInvalidation(context);
            if (!reached)
                continue;
        } else if (stale) {
            node->m_lastInvalidationId = context.getId();
        } else {
            continue;
        }
        pushDownstream(*node);
    }
}

// ---- Variadic families ----------------------------------------------------

void BaseNodeController::addVariadicInputConnector(InputConnectorController* templateInput)
{
    insertInputConnectorController(templateInput, -1);
    // The count includes the template, hence 1. The update that follows adds the copies needed for
    // connections already in the data.
    m_families[templateInput->getIdentifier()] = 1;
    updateVariadicInputConnectors(nullptr);
}

void BaseNodeController::updateVariadicInputConnectors(ConnectionController* removedLink)
{
    Ptv::MVXData::Content::Node* data = getNodeData();
    if (!data || !data->isAttachedToRoot() || m_families.empty())
        return;
    const std::vector<Ptv::MVXData::Content::Connection*> connections = collectNodeConnections(*data);
    // Each connector that comes or goes is announced: a slot may add a
    // family, take connectors out or end this node. The families are gone
    // through as they were.
    const Ptv::Core::LifeGuard alive(this);
    std::vector<std::string> families;
    families.reserve(m_families.size());
    for (const auto& entry : m_families)
        families.push_back(entry.first);
    for (const std::string& family : families) {
        const auto known = m_families.find(family);
        if (known == m_families.end())
            continue;
        const int count = known->second;
        InputConnectorController* templateInput = getInputConnectorController(family);
        // -1 means that no member is connected, 0 that only the template is. With highest at 2,
        // copies 1 to 3 are ensured, which leaves one free input.
        int highest = -1;
        for (const Ptv::MVXData::Content::Connection* connection : connections)
            highest = std::max(highest, variadicMemberNumber(connection->identifier.value(), family));
        if (templateInput) {
            for (int i = 1; i <= highest + 1; ++i) {
                const std::string identifier = variadicMemberIdentifier(family, i);
                if (getInputConnectorController(identifier))
                    continue;
                auto* copy = new InputConnectorController(this, identifier);
                copy->setLabel(variadicMemberText(templateInput->getLabel(), i));
                copy->setDescription(variadicMemberText(templateInput->getDescription(), i));
                // The template's index is asked for at each insertion, as slots may have shifted
                // the inputs. Copies follow it in number order: with the template at 2, copy 3
                // goes to 5.
                insertInputConnectorController(copy, getInputConnectorIndex(family) + i);
                if (!alive)
                    return;
                // A slot may have taken the new copy out again, and then its pointer must not be
                // used.
                if (!holdsConnector(copy))
                    continue;
                // A copy made for an existing link takes over the source's type at once; a free
                // copy has no connected output and keeps its own.
                if (OutputConnectorController* output = copy->getConnectedOutputConnector()) {
                    if (BaseNodeController* source = output->getNodeController())
                        copy->setConnectionInfo(source->getResolvedOutputType(output->getIdentifier()));
                }
            }
        }
        if (removedLink) {
            // Goes from the highest number down. With count 5 and highest 1, copies 4 and 3 go and
            // copy 2 stays as the free one; with nothing connected, only the template is left. A
            // deletion that returns false ends the whole update.
            for (int i = count - 1; i >= highest + 2; --i) {
                InputConnectorController* surplus = getInputConnectorController(variadicMemberIdentifier(family, i));
                if (surplus && !deleteInputConnectorController(surplus))
                    return;
            }
        }
        // The entry is searched again instead of reusing the earlier iterator, since slots have
        // run in between. Without a removed link the count never shrinks: count 4 with highest 0
        // stays 4.
        if (const auto again = m_families.find(family); again != m_families.end())
            again->second = removedLink ? highest + 2 : std::max(count, highest + 2);
    }
}

} // namespace Ptv::MVXDataControl
