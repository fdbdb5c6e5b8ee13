/*
 * Answers questions about a parameter from its type and annotations, and swaps its texture between
 * two signals. Without annotations the usage queries come back empty and the gamma query yields
 * GammaUnknown. The attachment test settles texture and uniform types first and builds a trial
 * attachment only for what is left.
 */
#include "iray/materials/Parameter.h"

#include "core/LifeGuard.h"

#include "iray/materials/ParameterAttachmentTexture.h"
#include "iray/materials/TextureAttachments.h"
#include "iray/types/MDLEnum.h"
#include "iray/types/MDLTypeTextureReference.h"

namespace Ptv::IRay {

Parameter::Parameter(const std::string& name, Type::SPtr type)
    : m_name(name), m_type(std::move(type)), m_metadata(std::make_shared<MetadataDict>())
{
}

Parameter::~Parameter() = default;

bool Parameter::isTexture() const
{
    // A null type casts to null and so counts as no texture.
    return dynamic_cast<const MDLTypeTextureReference*>(m_type.get()) != nullptr;
}

bool Parameter::isUniform() const
{
    return m_type && (m_type->getModifier() & Type::Uniform);
}

std::string Parameter::getUsage() const
{
    std::string usage;
    if (m_annotations)
        m_annotations->getUsage(usage);
    return usage;
}

std::vector<std::string> Parameter::getUsages() const
{
    return m_annotations ? m_annotations->getUsages() : std::vector<std::string>();
}

Parameter::GammaType Parameter::getGammaType() const
{
    if (!m_annotations)
        return GammaUnknown;
    // An argument that is absent or not an enum casts to null, which ends as GammaUnknown below.
    const auto value = std::dynamic_pointer_cast<MDLEnum>(m_annotations->getAnnotationArgument(
        "::ptv::base::annotations::gamma_type(::tex::gamma_mode)", std::string("type")));
    if (!value)
        return GammaUnknown;
    const std::string name = value->getValueName();
    if (name == "gamma_default")
        return GammaDefault;
    if (name == "gamma_srgb")
        return GammaSRGB;
    if (name == "gamma_linear")
        return GammaLinear;
    return GammaUnknown;
}

bool Parameter::canAttachTexture(Context& context) const
{
    if (isTexture())
        return true;
    if (isUniform())
        return false;
    const auto attachment =
        createDefaultParameterAttachment(context, m_type, MDLTypeTextureReference::create(0, Type::None));
    // A null attachment fails this cast too, so the answer is then false.
    return std::dynamic_pointer_cast<ParameterAttachmentTexture>(attachment) != nullptr;
}

void Parameter::setAnnotations(AnnotationsController::SPtr annotations)
{
    m_annotations = std::move(annotations);
}

void Parameter::setTexture(Texture::SPtr texture)
{
    if (texture == m_texture)
        return;
    const Core::LifeGuard alive(this);
    // The old texture is still held while these slots run. They may also destroy this object, so
    // no member is touched again before the guard is tested.
    Q_EMIT signalTextureAboutToChanged();
    if (!alive)
        return; // a slot let go of the parameter
    m_texture = std::move(texture);
    Q_EMIT signalTextureChanged();
}

} // namespace Ptv::IRay
