#pragma once

#include <memory>

#include "mvxdatacontrol/params/InputController.h"

namespace Ptv::MVXDataControl {

class UsagesController;

/// Controller of an entry input of a graph (a connectable image or value
/// that enters the graph through an input node), with its usages.
class EntryInputController : public InputController
{
public:
    explicit EntryInputController(const InputBox& input);
    ~EntryInputController() override;

    /// "Debug: set type of entry".
    void setType(unsigned int type) override;
    /// The controller of the input's usages, made on first request (most
    /// entries of a followed list never have theirs read); null once the
    /// input is gone.
    UsagesController* getUsagesController() const;

private:
    mutable std::unique_ptr<UsagesController> m_usages;
};

} // namespace Ptv::MVXDataControl
