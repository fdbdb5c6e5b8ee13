#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/LazySignal.h"
#include "core/LifeMark.h"

#include <QList>

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class Parameter;
}

namespace Ptv::MVXData::Desc {
class ParametersSet;
struct Parameter;
} // namespace Ptv::MVXData::Desc

namespace Ptv::MVXDataControl {

class ParameterController;

/// The parameter controllers of one owner (a compositing graph, a
/// compositing node or the data record of an FX-map node): one per
/// description of the owner's parameter sets that is offered to users, in
/// set order, at most one per identifier of a "__main__" set. Relays each
/// parameter's change under its identifier and finds controllers by
/// identifier and by parameter object. It holds the sets its controllers'
/// descriptions come from for as long as those controllers live, so that an
/// owner may replace its sets before it rebuilds the controllers.
class ParametersController
{
public:
    using ParameterListBox = Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::Parameter>>;
    using ParameterBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Parameter>;
    using Sets = std::list<std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>>;

    ParametersController(const ParameterListBox& parameters, const Sets& sets, bool useSecondRelativeMode);
    ~ParametersController();
    ParametersController(const ParametersController&) = delete;
    ParametersController& operator=(const ParametersController&) = delete;

    /// Appends controllers for the qualifying descriptions of the sets. A
    /// slot of an addition may rebuild the controllers or destroy this
    /// object: the appending ends there.
    void createParameterControllers(const Sets& sets, bool useSecondRelativeMode);
    /// Removes every controller (announced once, one by one at position 0,
    /// while its description is still alive), releases the sets they were
    /// made from, then creates the controllers of the new sets. A slot that
    /// rebuilds the controllers again (with newer sets) or destroys this
    /// object ends the rebuild there.
    void rebuildParameterControllers(const Sets& sets, bool useSecondRelativeMode);

    /// The controllers of a set changed in place (a parameter of it taken
    /// out, put in or described again, the others left as they were)
    /// follow it where they stand: the controller of `former` goes, and the
    /// set's parameter at `position` gets one at the place a build of the
    /// sets gives it (either may be null / none: a parameter only taken
    /// out, or only put in). Each controller that goes or comes is
    /// announced at its place. False when the change is not one this
    /// follows (no controller of `former`, a parameter a build would give
    /// no controller, an identifier another "__main__" controller has, a
    /// set not held), or when a slot rebuilt the controllers or destroyed
    /// this object meanwhile: the owner then rebuilds them whole.
    /// `formerPosition`, when given, is the place `former` had in the set:
    /// its controller is looked for where that puts it first.
    bool replaceParameterController(const Ptv::MVXData::Desc::Parameter* former,
                                    const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>& set,
                                    std::size_t position, bool useSecondRelativeMode,
                                    std::size_t formerPosition = std::size_t(-1));

    const QList<ParameterController*>& getParameterControllers() const { return m_controllers; }
    /// The first controller whose description has the identifier.
    ParameterController* getParameterController(const std::string& identifier) const;
    /// The same within the sets of one kind.
    ParameterController* getParameterController(const std::string& identifier, int kind) const;
    /// The first controller whose modifier edits the parameter object.
    ParameterController* getParameterController(const ParameterBox& parameter) const;

    /// The parameters controller of the owner of a parameter list (graph,
    /// filter, instance or input-node implementation); null for another
    /// owner or one without controller.
    static ParametersController* fromBox(const ParameterListBox& parameters);

    Ptv::Core::LazySignal<void(unsigned int)> parameterControllerAdded;
    Ptv::Core::LazySignal<void(unsigned int)> parameterControllerAboutToBeRemoved;
    Ptv::Core::LazySignal<void(const std::string&)> parameterChanged;

private:
    /// The controller made from the description and its place (`guess`
    /// looked at first); null when none.
    ParameterController* controllerOf(const Ptv::MVXData::Desc::Parameter* description, qsizetype& place,
                                      qsizetype guess = -1) const;
    /// Keeps the set alive while controllers made from it exist.
    void holdSet(const std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>& set);

    QList<ParameterController*> m_controllers;
    /// The first controller of each parameter identifier, while `m_indexed`.
    mutable std::unordered_map<std::string, ParameterController*> m_byIdentifier;
    mutable bool m_indexed = false;
    /// The sets the descriptions of `m_controllers` belong to.
    std::vector<std::shared_ptr<Ptv::MVXData::Desc::ParametersSet>> m_heldSets;
    ParameterListBox m_parameters;
    /// Rebuilds begun so far: a running addition or removal whose slot
    /// began another one stops.
    std::uint64_t m_rebuilds = 0;
    /// The controller whose removal is being announced: a rebuild begun by
    /// a slot of that announcement does not announce it again.
    ParameterController* m_announcedRemoval = nullptr;
    Ptv::Core::LifeMark m_life;
};

} // namespace Ptv::MVXDataControl
