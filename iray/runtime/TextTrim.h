#pragma once

// Trimming of blanks (spaces and tabs only) from texts.

#include <string>

namespace Ptv::IRay {

/// The text without leading and trailing blanks; a text of blanks only
/// comes back unchanged.
std::string trim(const std::string& text);
/// Remove leading, or trailing, blanks in place; a text of blanks only
/// stays as it is.
void trimLeft(std::string& text);
void trimRight(std::string& text);
/// The trimmed text with its tabs made spaces: the form in which the words
/// of a line are split.
std::string trimmedWithSpaces(const std::string& text);
/// Whether the text holds blanks only (an empty text does).
bool isBlank(const std::string& text);

} // namespace Ptv::IRay
