#pragma once

// Operations on qualified MDL names: normalising into database form and
// taking names apart. Pure functions of their texts.

#include "iray/types/MDLPath.h"

#include <cstdint>
#include <string>

namespace Ptv::IRay {

/// The name in database form: "mdl::" (or "mdl" before a leading "::") in
/// front, a trailing "::" that is the name's first one dropped; "mdl" and
/// names beginning "mdl::" stay.
std::string toMDLDatabaseName(const std::string& name);
/// Everything before the last "::" of the name without its signature and
/// without array or template brackets ("mdl::<builtins>" keeps its "<").
std::string getModulePart(const std::string& name);
MDLPath getModuleDatabaseName(const std::string& name);
/// The name without its module part and that part's "::", signature kept.
/// Cut by the name's own module part, so that names in MDL form and names
/// without module part come out whole; never fails.
std::string getSimpleName(const std::string& name);
std::string getSimpleNameWithoutSignature(const std::string& name);
/// The name cut before its last "(".
std::string getNameWithoutSignature(const std::string& name);
MDLPath getDatabaseNameWithoutSignature(const std::string& name);
std::uint64_t getParameterCount(const std::string& name);
bool hasSignature(const std::string& name);
/// Whether the simple name ends with a version suffix ("$1.5"), which goes
/// into `suffix` when given.
bool getVersionSuffix(const std::string& name, std::string* suffix = nullptr);
/// The name without its version suffix; the version ("1.5") into `version`
/// when given.
MDLPath getNameWithoutVersion(const std::string& name, std::string* version = nullptr);
/// The name with the text between its first "[" and "]" removed ("mdl::float[3]"
/// gives "mdl::float[]"); that text into `size` when given.
std::string getNameWithoutArraySize(const std::string& name, std::string* size = nullptr);
/// The name in MDL form: a leading "mdl::" loses its "mdl".
std::string toMDLName(const std::string& name);
/// The text after the first "::".
std::string getNameWithoutRoot(const std::string& name);
/// The name without a leading "mdl::".
std::string stripMDLPrefix(const std::string& name);
MDLPath joinQualifiedName(const std::string& moduleName, const std::string& simpleName);
/// Appends "::" and the component (when not empty) to the name, unnormalised.
std::string& appendComponent(std::string& name, const std::string& component);
bool endsWith(const std::string& text, const std::string& suffix);

/// The signatures of the annotations that are read and written by name. The
/// ranges and the group are the names before their overloads' "(".
namespace AnnotationSignatures {
inline constexpr char author[] = "::anno::author(string)";
inline constexpr char contributor[] = "::anno::contributor(string)";
inline constexpr char copyrightNotice[] = "::anno::copyright_notice(string)";
inline constexpr char created[] = "::anno::created(int,int,int,string)";
inline constexpr char description[] = "::anno::description(string)";
inline constexpr char displayName[] = "::anno::display_name(string)";
inline constexpr char enableIf[] = "::anno::enable_if(string)";
inline constexpr char hardRange[] = "::anno::hard_range";
inline constexpr char hidden[] = "::anno::hidden()";
inline constexpr char inGroup[] = "::anno::in_group";
inline constexpr char keyWords[] = "::anno::key_words(string[])";
inline constexpr char modified[] = "::anno::modified(int,int,int,string)";
inline constexpr char samplerUsage[] = "::ptv::base::annotations::sampler_usage(string,string)";
inline constexpr char softRange[] = "::anno::soft_range";
inline constexpr char thumbnail[] = "::anno::thumbnail(string)";
inline constexpr char uiOrder[] = "::anno::ui_order(int)";
inline constexpr char unused[] = "::anno::unused()";
inline constexpr char unusedWithReason[] = "::anno::unused(string)";
inline constexpr char usage[] = "::anno::usage(string)";
inline constexpr char version[] = "::anno::version(int,int,int,string)";
} // namespace AnnotationSignatures

} // namespace Ptv::IRay
