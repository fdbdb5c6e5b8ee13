#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mvxdata/desc/FunctionsEnum.h"

namespace Ptv::MVXData::Desc {

struct Function;

/// Registry of the function-node descriptions. Its constructor builds and
/// registers the whole built-in catalogue of 87 kinds in a fixed order;
/// descriptions are found by identifier or by kind through hash maps.
/// Read-only once built.
class Functions
{
public:
    using FunctionList = std::vector<std::shared_ptr<Function>>;

    Functions();
    ~Functions();

    Functions(const Functions&) = delete;
    Functions& operator=(const Functions&) = delete;

    /// Registers `function`: indexed by identifier and by kind unless the
    /// key is taken already (the first keeps it), and appended to the list.
    /// Null is ignored.
    void add(const std::shared_ptr<Function>& function);

    /// The description registered under the identifier (case-sensitive) or
    /// the kind; empty when none.
    std::shared_ptr<Function> getFunction(const std::string& identifier) const;
    std::shared_ptr<Function> getFunction(int kind) const;

    /// Every registered description in registration order, duplicates
    /// included.
    const FunctionList& functions() const { return m_functions; }

private:
    void addConstantsAndVectors();
    void addVariablesAndSamplers();
    void addCasts();
    void addOperatorsAndMathematics();
    void addControlAndGraphLevel();

    // Destroyed in reverse order: by kind, by identifier, then the list.
    FunctionList m_functions;
    std::unordered_map<std::string, std::shared_ptr<Function>> m_byIdentifier;
    std::unordered_map<int, std::shared_ptr<Function>> m_byKind;
};

} // namespace Ptv::MVXData::Desc
