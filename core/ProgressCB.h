#pragma once

namespace Ptv::Core {

/// Receives how far a long operation has come, as a fraction from 0 to 1.
class ProgressCB
{
public:
    virtual ~ProgressCB() = default;
    virtual void setProgress(float fraction) = 0;
};

} // namespace Ptv::Core
