#pragma once

#include <QString>

#include "data/XmlName.h"

namespace Ptv::Data {

/// Member descriptor helper: `struct UidMeta_ : Ptv::Data::MetaInfo<...>`
/// is not required; any struct with `static constexpr const char* name`
/// and, optionally, `static constexpr bool optional` and
/// `static constexpr int converterMask` works as a descriptor.
namespace Private {
template <typename Meta>
constexpr bool metaOptional()
{
    if constexpr (requires { Meta::optional; })
        return Meta::optional;
    else
        return false;
}
template <typename Meta>
constexpr int metaConverterMask()
{
    if constexpr (requires { Meta::converterMask; })
        return Meta::converterMask;
    else
        return 0;
}
} // namespace Private

/// Binds one member of a structure (A: an attribute, a list, a union or a
/// content structure) to its XML name, taken from the descriptor Meta. Only
/// `xmlName` is overridden.
template <typename A, typename Meta>
class MetaBinder : public A
{
public:
    static const XmlName& memberXmlName()
    {
        static const XmlName record{QString::fromUtf8(Meta::name), Private::metaOptional<Meta>(),
                                    Private::metaConverterMask<Meta>()};
        return record;
    }
    const XmlName& xmlName() const override { return memberXmlName(); }
};

} // namespace Ptv::Data

/// Declares a member descriptor struct: PTV_DATA_META(UidMeta_, "uid", false).
/// An optional fourth argument gives the converter mask.
#define PTV_DATA_META(STRUCT, NAME, OPTIONAL, ...)                     \
    struct STRUCT                                                      \
    {                                                                  \
        static constexpr const char* name = NAME;                      \
        static constexpr bool optional = OPTIONAL;                     \
        static constexpr int converterMask = 0 __VA_OPT__(+__VA_ARGS__); \
    }
