/*
 * Builds light-profile values from a type, from a text or from neither. Where no type is given, a
 * new one is made for the value. makeSame pairs the type it receives with the current value.
 */
#include "iray/types/MDLLightProfileReference.h"

namespace Ptv::IRay {

std::shared_ptr<MDLLightProfileReference> MDLLightProfileReference::create(Type::SPtr type)
{
    return std::make_shared<MDLLightProfileReference>(std::move(type));
}

std::shared_ptr<MDLLightProfileReference> MDLLightProfileReference::create()
{
    return create(MDLTypeLightProfileReference::create());
}

std::shared_ptr<MDLLightProfileReference> MDLLightProfileReference::create(const std::string& text)
{
    return std::make_shared<MDLLightProfileReference>(MDLTypeLightProfileReference::create(), text);
}

std::shared_ptr<MDLReference> MDLLightProfileReference::makeSame(Type::SPtr type) const
{
    return std::make_shared<MDLLightProfileReference>(std::move(type), getValue());
}

} // namespace Ptv::IRay
