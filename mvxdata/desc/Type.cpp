/*
 * Turns a value type into text in two ways: a fixed upper-case name and a translated display name.
 * Both switch on the exact value, so a combination of bits is not split up but gets the shared
 * fallback text.
 */
#include "mvxdata/desc/Type.h"

#include <QCoreApplication>

namespace Ptv::MVXData::Desc::Type {

namespace {
const char* const kUnknownType = "Unknown type";
}

// The mask 0x3 (COLOR | GRAYSCALE) reaches the default case, and so do PATH, VOID, FXMAP_PARAMETER
// and TEMPLATE1, although getDisplayName has a text for those four.
QString toString(int type)
{
    switch (type) {
    case COLOR: return QStringLiteral("COLOR");
    case GRAYSCALE: return QStringLiteral("GRAYSCALE");
    case BOOLEAN: return QStringLiteral("BOOLEAN");
    case INTEGER1: return QStringLiteral("INTEGER1");
    case INTEGER2: return QStringLiteral("INTEGER2");
    case INTEGER3: return QStringLiteral("INTEGER3");
    case INTEGER4: return QStringLiteral("INTEGER4");
    case FLOAT1: return QStringLiteral("FLOAT1");
    case FLOAT2: return QStringLiteral("FLOAT2");
    case FLOAT3: return QStringLiteral("FLOAT3");
    case FLOAT4: return QStringLiteral("FLOAT4");
    case STRING: return QStringLiteral("STRING");
    default: return QString::fromLatin1(kUnknownType);
    }
}

QString getDisplayName(int type)
{
    // Set beforehand, so the default case can leave it as it is.
    const char* source = kUnknownType;
    switch (type) {
    case NO_TYPE: source = "no type"; break;
    case COLOR: source = "Color"; break;
    case GRAYSCALE: source = "Grayscale"; break;
    case BOOLEAN: source = "Boolean"; break;
    case INTEGER1: source = "Integer"; break;
    case INTEGER2: source = "Integer2"; break;
    case INTEGER3: source = "Integer3"; break;
    case INTEGER4: source = "Integer4"; break;
    case FLOAT1: source = "Float"; break;
    case FLOAT2: source = "Float2"; break;
    case FLOAT3: source = "Float3"; break;
    case FLOAT4: source = "Float4"; break;
    case FXMAP_PARAMETER: source = "Fx-Map parameter"; break;
    case STRING: source = "String"; break;
    case PATH: source = "Path"; break;
    case VOID: source = "Void"; break;
    case TEMPLATE1: source = "Template1"; break;
    default: break;
    }
    // The English text is the lookup key within this context, so changing either one loses the
    // existing translations. Without a matching translation Qt returns the English text itself.
    return QCoreApplication::translate("Ptv::MVXData::Desc::Type", source);
}

} // namespace Ptv::MVXData::Desc::Type
