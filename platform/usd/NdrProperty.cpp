/*
 * Builds registry properties by moving the arguments into members, with the shader variant passing
 * the common part to its base and keeping label, help and page itself.
 */
#include "platform/usd/NdrProperty.h"

#include <utility>

namespace Ptv::Usd {

NdrProperty::NdrProperty(TfToken name, TfToken type, NdrSdfTypeIndicator sdfType, VtValue defaultValue, bool isOutput,
                         NdrTokenMap metadata, std::string infoString)
    : m_name(std::move(name))
    , m_type(std::move(type))
    , m_sdfType(std::move(sdfType))
    , m_defaultValue(std::move(defaultValue))
    , m_isOutput(isOutput)
    , m_metadata(std::move(metadata))
    , m_infoString(std::move(infoString))
{
    // Reads the members because the parameters have been moved from by now. A property `file` of
    // type `asset` that is no output gets "file (type: 'asset'); input"; a text given by the
    // caller is kept as it is.
    if (m_infoString.empty())
        m_infoString = m_name.GetString() + " (type: '" + m_type.GetString() + "'); " +
                       (m_isOutput ? "output" : "input");
}

NdrProperty::~NdrProperty() = default;

SdrShaderProperty::SdrShaderProperty(TfToken name, TfToken type, NdrSdfTypeIndicator sdfType, VtValue defaultValue,
                                     bool isOutput, NdrTokenMap metadata, std::string infoString, TfToken label,
                                     std::string help, TfToken page)
    : NdrProperty(std::move(name), std::move(type), std::move(sdfType), std::move(defaultValue), isOutput,
                  std::move(metadata), std::move(infoString))
    , m_label(std::move(label))
    , m_help(std::move(help))
    , m_page(std::move(page))
{
}

} // namespace Ptv::Usd
