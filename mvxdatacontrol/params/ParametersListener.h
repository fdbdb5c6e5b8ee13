#pragma once

#include <string>

#include <boost/signals2/signal.hpp>

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "data/ListenerSimple.h"

namespace Ptv::MVXData::Content {
class Parameter;
}

namespace Ptv::MVXDataControl {

/// The one data listener on a node's parameter list. It announces every
/// parameter object that a committed modification inserts into the list (so
/// that the parameter modifiers made before their parameter object existed
/// can bind to it) and finds a parameter object by identifier. Owned by the
/// list: made by the first `getOrCreate`, deleted with the list.
class ParametersListener final : public Ptv::Data::ListenerSimple<7, 24>
{
public:
    using ParameterList = Ptv::Data::ContainerList<Ptv::MVXData::Content::Parameter>;
    using ParameterBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Parameter>;
    /// (box of the inserted parameter, its identifier).
    using InsertedSignal = boost::signals2::signal<void(ParameterBox&, const std::string&)>;

    /// Tracks the list; does not register itself (`getOrCreate` does).
    explicit ParametersListener(ParameterList* list);
    ~ParametersListener() override;
    ParametersListener(const ParametersListener&) = delete;
    ParametersListener& operator=(const ParametersListener&) = delete;

    /// The list's listener, made and registered when it has none; null for
    /// null.
    static ParametersListener* getOrCreate(ParameterList* list);
    /// The list's listener when it has one, else null (nothing is made).
    static ParametersListener* find(const ParameterList* list);

    /// The first parameter object of the list, in list order, whose
    /// identifier is exactly the text; empty when none has it or the list
    /// is gone.
    ParameterBox findParameter(const std::string& identifier) const;

    const Ptv::Data::DataPointerBox<ParameterList>& list() const { return m_list; }

    bool isOwnedByObject() const override { return true; }
    void onDataMessage(const Ptv::Data::DataMessage& message) override;

    /// Emitted once per inserted parameter object, when the modification
    /// that inserted it commits (undo and redo included), in list order.
    InsertedSignal parameterInserted;

private:
    Ptv::Data::DataPointerBox<ParameterList> m_list;
};

} // namespace Ptv::MVXDataControl
