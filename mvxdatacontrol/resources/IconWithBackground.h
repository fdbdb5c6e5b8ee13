#pragma once

#include <QColor>
#include <QIcon>

namespace Ptv::Core {

/// An icon that paints the given one centred on its rectangle after filling
/// the rectangle with the background colour (node icons on their colour).
QIcon makeIconWithBackground(const QIcon& icon, const QColor& background);

} // namespace Ptv::Core
