#include "mvxdatacontrol/params/ParametersController.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <QScopeGuard>

#include "core/LifeGuard.h"
#include "core/OrderedErase.h"
#include "data/FindParent.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/FxMapDataController.h"
#include "mvxdatacontrol/params/ParameterController.h"

namespace Ptv::MVXDataControl {

namespace {

/// The identifiers of the "__main__" descriptions met while controllers are
/// made: an open-addressing table of pointers to the identifier texts, made
/// in one block on the first insertion and sized for every identifier the
/// build can meet (it grows only when the sets change meanwhile). The texts
/// must outlive the table.
class ParametersControllerMainIdentifiers
{
public:
    /// Sized for `capacity` identifiers.
    explicit ParametersControllerMainIdentifiers(std::size_t capacity)
        : m_capacity(capacity)
    {
    }

    bool contains(const std::string& identifier) const
    {
        if (m_slots.empty())
            return false;
        const std::size_t hash = std::hash<std::string>()(identifier);
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (!slot.key)
                return false;
            if (slot.hash == hash && *slot.key == identifier)
                return true;
        }
    }

    /// Adds the identifier (the caller has checked that it is not there).
    void insert(const std::string& identifier)
    {
        // Grows only when more identifiers come than announced (the sets
        // changed meanwhile).
        if (m_slots.empty() || 4 * (m_count + 1) > 3 * m_slots.size()) {
            std::size_t size = 16;
            while (size < m_capacity + m_capacity / 2 || 4 * (m_count + 1) > 3 * size)
                size *= 2;
            std::vector<Slot> previous(size);
            previous.swap(m_slots);
            m_mask = size - 1;
            for (const Slot& slot : previous) {
                if (slot.key)
                    place(slot);
            }
        }
        place(Slot{std::hash<std::string>()(identifier), &identifier});
        ++m_count;
    }

private:
    struct Slot
    {
        std::size_t hash = 0;
        const std::string* key = nullptr;
    };

    void place(const Slot& slot)
    {
        std::size_t i = slot.hash & m_mask;
        while (m_slots[i].key)
            i = (i + 1) & m_mask;
        m_slots[i] = slot;
    }

    std::vector<Slot> m_slots;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
    std::size_t m_capacity;
};

} // namespace

ParametersController::ParametersController(const ParameterListBox& parameters, const Sets& sets,
                                           bool useSecondRelativeMode)
    : m_parameters(parameters)
{
    createParameterControllers(sets, useSecondRelativeMode);
}

ParametersController::~ParametersController()
{
    m_indexed = false;
    for (ParameterController* controller : m_controllers)
        delete controller;
    m_controllers.clear();
    m_parameters.reset();
}

void ParametersController::createParameterControllers(const Sets& sets, bool useSecondRelativeMode)
{
    const Sets held = sets; // keeps the descriptions alive while they are read
    std::size_t candidates = 0;
    std::size_t mainCandidates = 0;
    for (const auto& set : held) {
        if (!set)
            continue;
        candidates += set->parameters.size();
        if (set->kind == 1)
            mainCandidates += set->parameters.size();
    }
    // Identifiers already held by a controller of a "__main__" set: copied,
    // as a slot of `parameterControllerAdded` may release their descriptions.
    std::vector<std::string> existingIdentifiers;
    std::size_t existing = 0;
    for (const ParameterController* controller : m_controllers) {
        if (controller->getParametersSetKind() == 1 && controller->getParameterDesc())
            ++existing;
    }
    ParametersControllerMainIdentifiers mainIdentifiers(existing + mainCandidates);
    if (existing > 0) {
        // Reserved once: the table points into the texts.
        existingIdentifiers.reserve(existing);
        for (const ParameterController* controller : m_controllers) {
            if (controller->getParametersSetKind() == 1 && controller->getParameterDesc()) {
                const std::string& identifier = controller->getParameterDesc()->identifier;
                if (!mainIdentifiers.contains(identifier)) {
                    existingIdentifiers.push_back(identifier);
                    mainIdentifiers.insert(existingIdentifiers.back());
                }
            }
        }
    }
    m_controllers.reserve(m_controllers.size() + qsizetype(candidates));
    unsigned int added = 0;
    const Ptv::Core::LifeGuard alive(m_life);
    const std::uint64_t rebuilds = m_rebuilds;
    for (const auto& set : held) {
        if (!set)
            continue;
        for (const Ptv::MVXData::Desc::Parameter* description : set->parameters) {
            if (!description)
                continue;
            if ((description->flags & Ptv::MVXData::Desc::HIDDEN) && !description->properties.count("showInProperties"))
                continue;
            if (mainIdentifiers.contains(description->identifier))
                continue;
            if (set->kind == 1)
                mainIdentifiers.insert(description->identifier);
            holdSet(set);
            auto* controller = new ParameterController(description, useSecondRelativeMode, set->kind, m_parameters);
            // Only a controller with a modifier ever announces a change.
            if (controller->getModifier()) {
                controller->m_owner = this;
                controller->m_ownerIdentifier = description->identifier;
            }
            m_controllers.append(controller);
            m_indexed = false;
            parameterControllerAdded(added++);
            if (!alive || m_rebuilds != rebuilds)
                return;
        }
    }
}

void ParametersController::rebuildParameterControllers(const Sets& sets, bool useSecondRelativeMode)
{
    const Ptv::Core::LifeGuard alive(m_life);
    const std::uint64_t rebuild = ++m_rebuilds;
    while (!m_controllers.isEmpty()) {
        ParameterController* first = m_controllers.first();
        // A rebuild begun by a slot of this announcement removes the
        // controller without announcing it again.
        if (first != m_announcedRemoval) {
            m_announcedRemoval = first;
            const auto announced = qScopeGuard([this, &alive] {
                if (alive)
                    m_announcedRemoval = nullptr;
            });
            parameterControllerAboutToBeRemoved(0);
            if (!alive || m_rebuilds != rebuild)
                return;
        }
        m_indexed = false;
        delete m_controllers.takeFirst();
    }
    // The descriptions of the removed controllers may go now (the owner may
    // have replaced their sets already).
    m_heldSets.clear();
    createParameterControllers(sets, useSecondRelativeMode);
}

ParameterController* ParametersController::controllerOf(const Ptv::MVXData::Desc::Parameter* description,
                                                        qsizetype& place, qsizetype guess) const
{
    place = -1;
    if (!description)
        return nullptr;
    ParameterController* found = getParameterController(description->identifier);
    if (found && found->getParameterDesc() == description) {
        // The place a set of one controller per parameter, the last set,
        // gives it is looked at first.
        if (guess >= 0 && guess < m_controllers.size() && m_controllers.at(guess) == found)
            place = guess;
        else
            place = m_controllers.indexOf(found);
        return place >= 0 ? found : nullptr;
    }
    // Another controller of the identifier comes first (one of another set).
    for (qsizetype i = 0; i < m_controllers.size(); ++i) {
        if (m_controllers.at(i)->getParameterDesc() == description) {
            place = i;
            return m_controllers.at(i);
        }
    }
    return nullptr;
}

bool ParametersController::replaceParameterController(const Ptv::MVXData::Desc::Parameter* former,
                                                      const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>& set,
                                                      std::size_t position, bool useSecondRelativeMode,
                                                      std::size_t formerPosition)
{
    if (!set || std::find(m_heldSets.begin(), m_heldSets.end(), set) == m_heldSets.end())
        return false;
    const Ptv::MVXData::Desc::Parameter* description =
        position < set->parameters.size() ? set->parameters[position] : nullptr;
    if (description && (description->flags & Ptv::MVXData::Desc::HIDDEN)
        && !description->properties.count("showInProperties"))
        return false;
    qsizetype place = -1;
    ParameterController* leaving = nullptr;
    if (former) {
        // (A parameter only taken out is no longer counted in the set.)
        const std::size_t formerPlace = formerPosition != std::size_t(-1) ? formerPosition : position;
        leaving = controllerOf(former, place,
                               m_controllers.size() - qsizetype(set->parameters.size()) - (description ? 0 : 1)
                                   + qsizetype(formerPlace));
        if (!leaving)
            return false;
    }
    if (description) {
        // At most one "__main__" controller of each identifier.
        const ParameterController* holder = getParameterController(description->identifier);
        if (set->kind == 1 && holder && holder != leaving && holder->getParametersSetKind() == 1)
            return false;
        if (!leaving) {
            // After the controller of the closest parameter before it that
            // has one, else before that of the closest after it.
            // (Its neighbours' places looked at first where a set of one
            // controller per parameter, the last set, gives them.)
            const qsizetype first = m_controllers.size() - qsizetype(set->parameters.size()) + 1;
            qsizetype neighbour = -1;
            for (std::size_t k = position; k-- > 0 && neighbour < 0;) {
                if (controllerOf(set->parameters[k], neighbour, first + qsizetype(k)))
                    ++neighbour;
            }
            for (std::size_t k = position + 1; k < set->parameters.size() && neighbour < 0; ++k)
                controllerOf(set->parameters[k], neighbour, first + qsizetype(k) - 1);
            if (neighbour < 0) {
                // The set's first controller: only after every other set's.
                if (m_heldSets.back() != set)
                    return false;
                neighbour = m_controllers.size();
            }
            place = neighbour;
        }
    }
    const Ptv::Core::LifeGuard alive(m_life);
    const std::uint64_t rebuild = ++m_rebuilds;
    if (leaving) {
        if (leaving != m_announcedRemoval) {
            m_announcedRemoval = leaving;
            const auto announced = qScopeGuard([this, &alive] {
                if (alive)
                    m_announcedRemoval = nullptr;
            });
            parameterControllerAboutToBeRemoved(unsigned(place));
            if (!alive || m_rebuilds != rebuild)
                return false;
        }
        // The first controller of the identifier is looked up again only
        // when another controller may have it.
        const std::string identifier = former->identifier;
        if (m_indexed) {
            const auto filed = m_byIdentifier.find(identifier);
            if (filed != m_byIdentifier.end() && filed->second == leaving) {
                m_byIdentifier.erase(filed);
                for (const auto& held : m_heldSets) {
                    const Ptv::MVXData::Desc::Parameter* other = held->getParameter(identifier);
                    if (other && other != former && other != description)
                        m_indexed = false;
                }
            }
        }
        if (!description)
            Ptv::Core::erasePosition(m_controllers, std::size_t(place));
        delete leaving;
    }
    if (!description)
        return true;
    auto* controller = new ParameterController(description, useSecondRelativeMode, set->kind, m_parameters);
    if (controller->getModifier()) {
        controller->m_owner = this;
        controller->m_ownerIdentifier = description->identifier;
    }
    if (leaving)
        m_controllers[place] = controller;
    else
        m_controllers.insert(place, controller);
    if (m_indexed && !m_byIdentifier.try_emplace(description->identifier, controller).second)
        m_indexed = false;
    parameterControllerAdded(unsigned(place));
    return alive && m_rebuilds == rebuild;
}

void ParametersController::holdSet(const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>& set)
{
    // Controllers of one set come one after the other: the last set held
    // is usually the one.
    if (!m_heldSets.empty() && m_heldSets.back() == set)
        return;
    if (std::find(m_heldSets.begin(), m_heldSets.end(), set) == m_heldSets.end())
        m_heldSets.push_back(set);
}

ParameterController* ParametersController::getParameterController(const std::string& identifier) const
{
    // The controllers' descriptions never change: the first controller of
    // each identifier is indexed until the list changes (an instance of a
    // graph of thousands of inputs is asked for each of its parameters).
    if (!m_indexed) {
        m_byIdentifier.clear();
        m_byIdentifier.reserve(std::size_t(m_controllers.size()));
        for (ParameterController* controller : m_controllers) {
            if (controller->getParameterDesc())
                m_byIdentifier.emplace(controller->getParameterDesc()->identifier, controller);
        }
        m_indexed = true;
    }
    const auto found = m_byIdentifier.find(identifier);
    return found == m_byIdentifier.end() ? nullptr : found->second;
}

ParameterController* ParametersController::getParameterController(const std::string& identifier, int kind) const
{
    for (ParameterController* controller : m_controllers) {
        if (controller->getParametersSetKind() == kind && controller->getParameterDesc() &&
            controller->getParameterDesc()->identifier == identifier)
            return controller;
    }
    return nullptr;
}

ParameterController* ParametersController::getParameterController(const ParameterBox& parameter) const
{
    if (!parameter)
        return nullptr;
    for (ParameterController* controller : m_controllers) {
        if (controller->getParameterValueBox().get() == parameter.get())
            return controller;
    }
    return nullptr;
}

ParametersController* ParametersController::fromBox(const ParameterListBox& parameters)
{
    Ptv::Data::BaseObject* owner = parameters ? parameters->parent() : nullptr;
    if (!owner)
        return nullptr;
    if (auto* graph = dynamic_cast<Ptv::MVXData::Content::Graph*>(owner)) {
        CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
        return controller ? controller->getParametersController() : nullptr;
    }
    if (dynamic_cast<Ptv::MVXData::Content::CompInstance*>(owner) ||
        dynamic_cast<Ptv::MVXData::Content::CompFilter*>(owner) ||
        dynamic_cast<Ptv::MVXData::Content::CompInputBridge*>(owner)) {
        auto* node = Ptv::Data::findParent<Ptv::MVXData::Content::CompNode>(owner);
        auto* controller = dynamic_cast<CompNodeController*>(
            CompNodeController::findController(Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>(node)));
        return controller ? controller->getParametersController() : nullptr;
    }
    if (auto* data = dynamic_cast<Ptv::MVXData::Content::FxMapData*>(owner)) {
        FxMapDataController* controller = FxMapDataController::fromDataBox(FxMapDataController::FxMapDataBox(data));
        return controller ? controller->getParametersController() : nullptr;
    }
    return nullptr;
}

} // namespace Ptv::MVXDataControl
