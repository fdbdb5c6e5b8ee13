#pragma once

#include "iray/materials/AnnotationsController.h"
#include "iray/materials/MetadataDict.h"
#include "iray/scene/Texture.h"
#include "iray/types/Type.h"

#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;

/// One parameter of a definition, call or instance: its name, converted
/// type, annotations, metadata and the texture attached to it.
class Parameter : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<Parameter>;

    /// What the gamma-type annotation of a texture parameter asks for.
    enum GammaType : std::int32_t { GammaDefault = 0, GammaSRGB = 1, GammaLinear = 2, GammaUnknown = 3 };

    Parameter(const std::string& name, Type::SPtr type);
    ~Parameter() override;

    const std::string& getName() const { return m_name; }
    const Type::SPtr& getType() const { return m_type; }
    const AnnotationsController::SPtr& getAnnotations() const { return m_annotations; }
    const std::shared_ptr<MetadataDict>& getMetadata() const { return m_metadata; }
    const Texture::SPtr& getTexture() const { return m_texture; }

    /// Whether the type is a texture type (any shape).
    bool isTexture() const;
    bool isUniform() const;
    /// The argument of "::anno::usage(string)", else the first of the
    /// sampler-usage annotation; empty without annotations.
    std::string getUsage() const;
    std::vector<std::string> getUsages() const;
    /// The enumerator named by the argument "type" of the gamma-type
    /// annotation; `GammaUnknown` in every other case.
    GammaType getGammaType() const;
    /// True for a texture parameter, false for a uniform one; otherwise
    /// whether the default attachment of the type for a 2D texture drives
    /// it from a texture.
    bool canAttachTexture(Context& context) const;

    void setAnnotations(AnnotationsController::SPtr annotations);
    /// Announces the change around it; the texture held already changes
    /// nothing.
    void setTexture(Texture::SPtr texture);

Q_SIGNALS:
    void signalTextureAboutToChanged();
    void signalTextureChanged();

private:
    std::string m_name;
    Type::SPtr m_type;
    AnnotationsController::SPtr m_annotations;
    std::shared_ptr<MetadataDict> m_metadata;
    Texture::SPtr m_texture;
};

} // namespace Ptv::IRay
