#pragma once

#include "iray/materials/ReturnValue.h"

#include <memory>
#include <string>

namespace Ptv::IRay {

class AnnotationsController;
class ParametersController;

/// A function or material definition of a loaded MDL module, by its
/// database name: its parameters, annotations and return value.
class Definition
{
public:
    using SPtr = std::shared_ptr<Definition>;

    Definition() = default;
    Definition(const Definition&) = delete;
    Definition& operator=(const Definition&) = delete;
    virtual ~Definition() = default;

    /// The database name (with the signature for functions).
    virtual const std::string& getName() const = 0;
    /// Database name of the module that holds the definition.
    virtual std::string getModuleName() const = 0;
    /// Made on first use, once and whole on any number of threads, then
    /// kept for the definition's life: the references answered hold. Empty
    /// once the context is gone, and when asked from inside its own making.
    virtual const std::shared_ptr<ParametersController>& getParametersController() const = 0;
    virtual const std::shared_ptr<AnnotationsController>& getAnnotationsController() const = 0;
    virtual const ReturnValue& getReturnValue() const = 0;
    virtual bool isExported() const = 0;

    /// Whether the name carries a "$" version suffix.
    bool hasVersionSuffix() const;
    /// The qualified database name (the name itself).
    const std::string& getQualifiedName() const { return getName(); }
};

} // namespace Ptv::IRay
