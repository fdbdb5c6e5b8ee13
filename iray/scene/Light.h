#pragma once

#include <memory>
#include <string>

namespace Ptv::IRay {

class Context;
class MaterialInstanceProxy;

/// A "Light" element of the renderer database with its material and its
/// matte and shadow flags. Built under a name, it opens the element of that
/// name or creates one, which it then removes at its end.
class Light
{
public:
    using SPtr = std::shared_ptr<Light>;

    Light(Context* context, const std::string& name);
    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;
    ~Light();

    /// Points the light's "material" at the proxy's instance; false (the
    /// material before kept) for no instance or a refused reference.
    bool setMaterial(const std::shared_ptr<MaterialInstanceProxy>& material);
    std::shared_ptr<MaterialInstanceProxy> getMaterial() const;
    void setMatte(bool matte);
    void setShadowCast(bool shadowCast);

    const std::string& getName() const;
    bool exists() const;
    /// Creates and stores the element with its defaults.
    bool createElement();

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
