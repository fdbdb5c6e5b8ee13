// The functions that drive a parameter from a texture.
#include "../MDLFixtures.h"

#include "iray/materials/ParameterAttachmentFileTexture.h"
#include "iray/materials/ParameterAttachmentNVIDIATangentSpaceNormalTexture.h"
#include "iray/materials/ParameterAttachmentPtvTangentSpacePluginNormalTexture.h"

using namespace Ptv::IRay;

namespace {

using ParameterAttachmentTest = RendererTest::MDLFixture;

} // namespace

TEST_F(ParameterAttachmentTest, FamiliesNameTheirParametersAndResolveTheirFunctions)
{
    // The module matters for its import, which brings ::base into the database, where the two
    // functions below are found.
    const char* const base = "mdl 1.7;\nimport ::base::*;\nexport float touch() = 0.0;\n";
    ASSERT_TRUE(importModule("uses_base.mdl", base));

    ParameterAttachmentFileTexture file(context());
    ASSERT_TRUE(file.getDefinition());
    // Only the start of the name is compared, up to the opening parenthesis, so the test does not
    // depend on the parameter list.
    EXPECT_EQ(file.getDefinition()->getName().rfind("mdl::base::file_texture(", 0), 0u);
    EXPECT_EQ(file.getTextureParameterName(), "texture");
    EXPECT_EQ(file.getCoordinateParameterName(), "uvw");
    // A marker value. The file texture has no scalar and must leave it at -5, while the normal
    // texture further down overwrites it with 1.
    float scalar = -5.0f;
    EXPECT_FALSE(file.getScalarValue(scalar));
    EXPECT_EQ(scalar, -5.0f);

    ParameterAttachmentNVIDIATangentSpaceNormalTexture normal(context());
    ASSERT_TRUE(normal.getDefinition());
    EXPECT_EQ(normal.getDefinition()->getName().rfind("mdl::base::tangent_space_normal_texture(", 0), 0u);
    EXPECT_TRUE(normal.getScalarValue(scalar));
    EXPECT_EQ(scalar, 1.0f);
    EXPECT_EQ(normal.getFlipTangentUParameterName(), "flip_tangent_u");
    EXPECT_EQ(normal.getFlipTangentVParameterName(), "flip_tangent_v");

    // The plugin's module is not loaded: no definition.
    ParameterAttachmentPtvTangentSpacePluginNormalTexture plugin(context());
    // Without its definition the attachment still answers with its settings and parameter names,
    // so callers must test the definition before using it.
    EXPECT_FALSE(plugin.getDefinition());
    EXPECT_EQ(plugin.getTangentSpaceMode(), 0);
    EXPECT_FALSE(plugin.getForceComputeTangentSpace());
    EXPECT_EQ(plugin.getTextureParameterName(), "texture");
}
