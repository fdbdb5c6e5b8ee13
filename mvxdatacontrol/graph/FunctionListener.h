#pragma once

#include "mvxdatacontrol/resources/SharedControllerListener.h"

namespace Ptv::MVXData::Content {
class Function;
}

namespace Ptv::MVXDataControl {

class FunctionController;

/// The listener a package function carries (and deletes with itself): it
/// hands out the function's one controller, made anew once every holder has
/// let the previous one go.
class FunctionListener : public SharedControllerListener<FunctionListener, Ptv::MVXData::Content::Function, FunctionController>
{
public:
    using SharedControllerListener::SharedControllerListener;
    ~FunctionListener() override;

    friend class SharedControllerListener;

private:
    void onControllerMade(FunctionController& controller);
};

} // namespace Ptv::MVXDataControl
