#pragma once

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class LightProfile;

/// The context's manager of light profiles: one object per file path, reused while
/// somebody holds it (the manager keeps only weak references).
class LightProfileMgr
{
public:
    explicit LightProfileMgr(Context* context);
    LightProfileMgr(const LightProfileMgr&) = delete;
    LightProfileMgr& operator=(const LightProfileMgr&) = delete;
    virtual ~LightProfileMgr();

    Context* getContext() const;

    /// The object loaded from the path; empty (and no element left behind)
    /// when the file cannot be loaded.
    std::shared_ptr<LightProfile> getLightProfile(const std::string& path);

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
