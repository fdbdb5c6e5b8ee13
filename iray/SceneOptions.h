#pragma once

#include <string>

namespace Ptv::IRay {

class Context;

/// The scene options of the context: the renderer's "Options" element of
/// the name the context made unique from "options", created when missing.
/// This build keeps the element and its name; the option values come with
/// the scene layer.
class SceneOptions
{
public:
    SceneOptions(Context* context, const std::string& name);
    SceneOptions(const SceneOptions&) = delete;
    SceneOptions& operator=(const SceneOptions&) = delete;
    virtual ~SceneOptions() = default;

    const std::string& getName() const { return m_name; }

private:
    Context* m_context;
    std::string m_name;
};

} // namespace Ptv::IRay
