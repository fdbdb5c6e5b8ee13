#pragma once

#include <cstdint>
#include <string>

// Helpers for "::"-qualified names such as "::m::sub::f(color,float)": the
// module part, the simple name, the parameter list. Pure text operations.
namespace Ptv::Module {

/// The name without one trailing "::".
std::string removeTrailingScope(const std::string& name);
/// The part before the last "::" of the name without its parameter list,
/// array or angle-bracket part; empty when there is no "::".
std::string getScope(const std::string& name);
/// `removeTrailingScope` of `getScope`.
std::string getModuleName(const std::string& name);
/// The name after its module part and "::" (parameter list kept); empty
/// when there is no module part.
std::string getSimpleName(const std::string& name);
/// `getSimpleName` without its parameter list.
std::string getSimpleNameWithoutSignature(const std::string& name);
/// Whether the module part is empty or holds no "::".
bool hasSimpleScope(const std::string& name);
/// The scope, "::" (unless the name starts with it) and the name, without a
/// trailing "::"; the scope alone for an empty name.
std::string qualifyName(const std::string& scope, const std::string& name);
/// Appends "::" and `part` to `text` when `part` is not empty.
void appendScope(std::string& text, const std::string& part);
/// The name cut before its last "(".
std::string removeSignature(const std::string& name);
/// Number of parameters of the name's parameter list.
std::uint64_t getParameterCount(const std::string& name);
/// The text after the first "::"; the whole name when there is none.
std::string afterFirstScope(const std::string& name);
/// The text before the first "::"; the whole name when there is none.
std::string beforeFirstScope(const std::string& name);
/// Whether the name is the scope or lies below it.
bool isWithinScope(const std::string& name, const std::string& scope);

} // namespace Ptv::Module
