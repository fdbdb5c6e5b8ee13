#pragma once

#include "iray/types/DataFactory.h"
#include "iray/types/MDLTypeCompound.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::IRay {

/// A struct type: its members in declaration order and which renderer
/// structure it is. Named by the renderer's structure name in database form
/// (the material structure is "mdl::material").
class MDLTypeStruct final : public MDLTypeCompound
{
public:
    struct Member
    {
        SPtr type;
        std::string name;
    };
    /// 0 defined in a module, 1 material emission, 2 material surface, 3
    /// material volume, 4 material geometry, 5 material, 6 another
    /// predefined structure.
    enum PredefinedKind : std::int32_t {
        UserDefined = 0,
        MaterialEmission = 1,
        MaterialSurface = 2,
        MaterialVolume = 3,
        MaterialGeometry = 4,
        Material = 5,
        OtherPredefined = 6
    };

    MDLTypeStruct(DataFactory factory, const MDLPath& name, std::vector<Member> members,
                  std::int32_t predefinedKind, Modifier modifier);

    SPtr cloneWithModifier(const DataFactory& factory, Modifier modifier) const override;
    /// A struct value of this very type with one default per member.
    std::shared_ptr<Data> createDefaultData(const DataFactory& factory, const SPtr& self) const override;
    std::uint64_t getSize() const override { return m_members.size(); }
    /// The member type at the index; empty outside the members.
    SPtr getElementType(std::int32_t index) const override;

    /// Index of the first member of that name, -1 when none.
    std::int32_t getMemberIndex(const std::string& name) const;
    /// The name in MDL form.
    std::string getSymbol() const;
    const std::vector<Member>& getMembers() const { return m_members; }
    std::int32_t getPredefinedKind() const { return m_predefinedKind; }
    const DataFactory& getDataFactory() const { return m_factory; }

private:
    DataFactory m_factory;
    std::vector<Member> m_members;
    /// The first member of each name.
    std::unordered_map<std::string, std::int32_t> m_memberIndex;
    std::int32_t m_predefinedKind;
};

} // namespace Ptv::IRay
