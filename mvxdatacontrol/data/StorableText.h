#pragma once

#include <string>

#include <boost/any.hpp>

class QString;

namespace Ptv::MVXDataControl {

/// Whether a package can store the text (a name, a label, a description, an
/// annotation or attribute text) as it is: UTF-8 that reads back byte for
/// byte, holding no character that XML cannot hold (nor, given as UTF-16, a lone
/// surrogate). Stored, any other text
/// fails every later save of the package or reads back as another text:
/// every road that stores a text given to it refuses one that is not.
bool isStorableText(const std::string& text);
/// The same of a text given as UTF-16: one holding a lone surrogate, which
/// no UTF-8 holds (converted, it reads '?'), is refused too; any other is
/// as its UTF-8.
bool isStorableText(const QString& text);
/// Whether a package can store the value as it is: false for a text (or a
/// spot colour's name) that `isStorableText` refuses, true for any other
/// value, which holds no text.
bool isStorableValue(const boost::any& value);
/// Says on the log, as a warning, that what was given (`what`: "the label
/// of input \"x\"") is refused, a package being unable to store its text.
void warnUnstorable(const QString& what);

} // namespace Ptv::MVXDataControl
