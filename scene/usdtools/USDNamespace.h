#pragma once

// The USD library's names (UsdStage, SdfPath, TfToken, ...) live in one
// namespace; the scene code sees them unqualified through these
// using-directives, so that another USD library can take the stand-in's
// place by changing this file and the includes.

namespace Ptv::Usd {
}

namespace Ptv::USDTools {
using namespace Ptv::Usd;
}

namespace Ptv::SceneGraph {
using namespace Ptv::Usd;
}
