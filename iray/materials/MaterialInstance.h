#pragma once

#include "iray/materials/MetadataDict.h"
#include "iray/materials/ParameterAttachmentData.h"
#include "iray/materials/ReturnValue.h"
#include "iray/scene/Texture.h"
#include "iray/types/Data.h"

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class AnnotationsController;
class Context;
class Definition;
class Image;
class Parameter;
class ParameterAttachment;
class ParametersController;

/// One instance element of the renderer database (a material instance or a
/// function call) with what the program keeps beside it: its definition,
/// parameters and annotations controllers, metadata, the attachment data of
/// texture-driven parameters and the sampler settings (tiling, flip U, flip
/// V) pushed into the sampler calls of those textures. An element found
/// under the name is wrapped; otherwise one is created from the definition
/// and stored, and removed again when the instance dies.
class MaterialInstance
{
public:
    using SPtr = std::shared_ptr<MaterialInstance>;
    enum SamplerSetting { Tiling = 0, FlipU = 1, FlipV = 2 };

    MaterialInstance(Context* const& context, const std::string& name, std::shared_ptr<Definition> definition);
    MaterialInstance(Context* const& context, const std::string& name, std::shared_ptr<Definition> definition,
                     const std::vector<Ptv::IRay::Data::SPtr>& arguments);
    MaterialInstance(const MaterialInstance&) = delete;
    MaterialInstance& operator=(const MaterialInstance&) = delete;
    ~MaterialInstance();

    /// A new instance of the same definition under the name (a unique one
    /// beginning with "<name>_clone_" when empty) taking over the arguments,
    /// the textures and, with a texture, the flip and tiling settings.
    SPtr clone(const std::string& name = {}) const;

    const std::string& getName() const;
    const std::shared_ptr<Definition>& getDefinition() const;
    const std::shared_ptr<MetadataDict>& getMetadata() const;
    const std::shared_ptr<ParametersController>& getParametersController() const;
    const std::shared_ptr<AnnotationsController>& getAnnotationsController() const;
    const std::shared_ptr<AnnotationsController>& getReturnAnnotationsController() const;
    ReturnValue getReturnValue() const;
    /// Whether an element of the name is visible now.
    bool existsInDatabase() const;

    bool getArgument(const std::string& name, Ptv::IRay::Data::SPtr& value) const;
    /// Detaches the parameter's texture and sets the value; a refused value
    /// leaves the argument as it was.
    bool setArgument(const std::string& name, const Ptv::IRay::Data::SPtr& value);
    bool setArgumentValue(const std::string& name, const Ptv::IRay::Data::SPtr& value);
    bool resetArgument(const std::string& name);
    bool resetArgumentValue(const std::string& name);
    /// Resets every argument; attached textures stay.
    void resetArguments();

    Texture::SPtr getTexture(const std::string& name) const;
    Texture::SPtr getTexture(const std::shared_ptr<Parameter>& parameter) const;
    /// Drives the parameter from the texture (through the attachment, or
    /// the one its type calls for): the parameter's argument follows the
    /// texture and its earlier attachment data is dropped. False for an
    /// empty parameter or texture, or when the argument cannot be set.
    bool setTexture(const std::string& name, const Texture::SPtr& texture,
                    const std::shared_ptr<ParameterAttachment>& attachment);
    bool setTexture(const std::shared_ptr<Parameter>& parameter, const Texture::SPtr& texture,
                    const std::shared_ptr<ParameterAttachment>& attachment);
    /// Shows the image through the parameter: the texture it holds gets the
    /// image, or a new texture is made from it, and is attached as by
    /// `setTexture`. False for no image, no such parameter or a texture
    /// that cannot be attached.
    bool setImage(const std::string& name, const std::shared_ptr<Image>& image,
                  const std::shared_ptr<ParameterAttachment>& attachment);
    bool detachTexture(const std::string& name);
    /// The attachment data kept for a parameter, empty when none.
    ParameterAttachmentData::SPtr getAttachmentData(const std::string& name) const;
    /// Keeps attachment data for a parameter and applies the three sampler
    /// settings to it.
    void setAttachmentData(const std::string& name, const ParameterAttachmentData::SPtr& data);

    float getTiling() const;
    void setTiling(float tiling);
    void getTilingScale(float& x, float& y, float& z) const;
    void setTilingScale(float x, float y, float z);
    bool isTilingScaleUsed() const;
    void setTilingScaleUsed(bool used);
    bool getFlipU() const;
    void setFlipU(bool flip);
    bool getFlipV() const;
    void setFlipV(bool flip);
    bool hasSamplerParameter(SamplerSetting setting) const;
    bool hasTilingParameter() const { return hasSamplerParameter(Tiling); }
    bool hasFlipUParameter() const { return hasSamplerParameter(FlipU); }
    bool hasFlipVParameter() const { return hasSamplerParameter(FlipV); }
    bool acceptsParameter(const std::string& name) const;

    void rebuildParametersController();
    void rebuildDefinitionAnnotationsController();
    void rebuildReturnValueAnnotationsController();

    class Data;

private:
    void construct(const std::vector<Ptv::IRay::Data::SPtr>& arguments);
    std::shared_ptr<Definition> findDefinition(const std::string& name) const;
    bool createElement(const std::shared_ptr<Definition>& definition,
                       const std::vector<Ptv::IRay::Data::SPtr>& arguments);
    void applySamplerSetting(const ParameterAttachmentData::SPtr& data, SamplerSetting setting);
    void pushSamplerSetting(SamplerSetting setting);

    Data* m_data;
};

} // namespace Ptv::IRay
