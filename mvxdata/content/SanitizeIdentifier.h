#pragma once

#include <QString>

namespace Ptv::MVXData {

/// Identifier rule of package items, graph inputs and outputs: every ASCII
/// character outside the letters, digits and the signs "_[]{}-+^@=%,!" is
/// replaced by an underscore; characters above ASCII pass unchanged, and the
/// length never changes.
QString sanitizeIdentifier(const QString& text);

/// `sanitizeIdentifier` of the text, or of the fallback when the text is
/// empty.
QString sanitizeIdentifierOrDefault(const QString& text, const QString& fallback);

} // namespace Ptv::MVXData
