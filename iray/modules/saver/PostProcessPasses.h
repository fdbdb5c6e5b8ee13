#pragma once

// The post-process passes of the module saver, made by name for the
// saver's pass lists and for tests that run one pass on its own.

#include "iray/modules/saver/ImportRegistry.h"
#include "iray/modules/saver/MDLModuleSaver.h"

#include <memory>
#include <string>

namespace Ptv::IRay::SaverPasses {

using PassPtr = std::shared_ptr<MDLModuleSaver::PostProcess>;

/// Restores the annotations that travelled as "::anno::unused" markers and
/// imports their modules after the version line.
PassPtr makeNotExportableAnnotations();
/// Drops empty annotations and the blocks they leave empty.
PassPtr makeCleanAnnotations();
/// Moves the textures into a folder named after the module; a texture that
/// is there and cannot be copied fails the pass with the reason (a
/// reference to no file stays as it is).
PassPtr makeMoveTextures();
PassPtr makeRemoveEmptyAnnotationsBlock();
/// Merges the package modules that the text imports (resolved by
/// `resolver`) into the text; one whose source file cannot be read fails
/// the pass with the reason (one without source file merges in empty).
PassPtr makeEmbedImports(ImportResolver resolver, std::string rootPackage);

/// Whether the trimmed line is at least two characters long and its first
/// "[[" ends it; whether the trimmed line begins with "]]".
bool opensBlock(const std::string& line);
bool closesBlock(const std::string& line);

} // namespace Ptv::IRay::SaverPasses
