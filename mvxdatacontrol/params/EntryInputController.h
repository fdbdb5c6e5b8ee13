#pragma once

#include <memory>

#include <boost/signals2/trackable.hpp>

#include "mvxdatacontrol/params/InputController.h"

namespace Ptv::MVXDataControl {

class UsagesController;

/// Controller of an entry input of a graph (a connectable image or value
/// that enters the graph through an input node), with its usages.
class EntryInputController : public InputController, public boost::signals2::trackable
{
public:
    explicit EntryInputController(const InputBox& input);
    ~EntryInputController() override;

    /// "Debug: set type of entry".
    void setType(unsigned int type) override;
    UsagesController* getUsagesController() const { return m_usages.get(); }

private:
    std::unique_ptr<UsagesController> m_usages;
};

} // namespace Ptv::MVXDataControl
