#pragma once

namespace rsdk {
class IBsdf_measurement;
class ILightprofile;
class ITexture;
class IValue_bsdf_measurement;
class IValue_light_profile;
class IValue_texture;
} // namespace rsdk

namespace Ptv::IRay {

/// A visitor of the resources of a module (`MDLModule::Data::visitResources`):
/// the flags choose what the walk enters and which hooks it calls; every
/// hook does nothing unless overridden. A hook receives an interface the
/// walk releases after the call (a hook that keeps it retains it); element
/// hooks receive null for an element that cannot be accessed. A visitor
/// lives on the stack of the operation that uses it.
class VisitorBase
{
public:
    VisitorBase() = default;

    /// Walk the expression trees of the module's materials.
    bool visitMaterials = false;
    bool visitTextures = false;
    bool visitLightProfiles = false;
    bool visitBsdfMeasurements = false;

    virtual void visitTextureValue(const rsdk::IValue_texture*) {}
    virtual void visitTexture(const rsdk::ITexture*) {}
    virtual void visitLightProfileValue(const rsdk::IValue_light_profile*) {}
    virtual void visitLightProfile(const rsdk::ILightprofile*) {}
    virtual void visitBsdfMeasurementValue(const rsdk::IValue_bsdf_measurement*) {}
    virtual void visitBsdfMeasurement(const rsdk::IBsdf_measurement*) {}

protected:
    ~VisitorBase() = default;
    VisitorBase(const VisitorBase&) = default;
    VisitorBase& operator=(const VisitorBase&) = default;
};

} // namespace Ptv::IRay
