#pragma once

#include "iray/types/MDLType.h"

#include <optional>
#include <string>
#include <vector>

namespace Ptv::IRay {

/// An enum type: its enumerators in the renderer's order and which
/// renderer enum it is. Named by the renderer's enum name in database form
/// ("mdl::tex::gamma_mode").
class MDLTypeEnum final : public MDLType
{
public:
    struct Value
    {
        std::string name;
        std::string displayName;
        std::int32_t code = 0;
        std::uint32_t index = 0;
    };
    /// 0 defined in a module, 1 texture gamma mode, 2 intensity mode, 3 any
    /// other predefined enum.
    enum PredefinedKind : std::int32_t { UserDefined = 0, GammaMode = 1, IntensityMode = 2, OtherPredefined = 3 };

    MDLTypeEnum(const MDLPath& name, std::vector<Value> values, std::int32_t predefinedKind, Modifier modifier);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// An enum value of this very type holding the first enumerator's code.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;

    /// The first enumerator of that code, name or position, or none.
    std::optional<Value> findValue(std::int32_t code) const;
    std::optional<Value> findValueByName(const std::string& name) const;
    std::optional<Value> getValue(std::uint32_t index) const;
    /// The name in MDL form.
    std::string getSymbol() const;
    const std::vector<Value>& getValues() const { return m_values; }
    std::int32_t getPredefinedKind() const { return m_predefinedKind; }

private:
    std::vector<Value> m_values;
    std::int32_t m_predefinedKind;
};

} // namespace Ptv::IRay
