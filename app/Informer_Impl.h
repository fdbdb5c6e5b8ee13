#pragma once

#include <string>

#include <boost/any.hpp>

#include "app/AbstractKestruneCommand_Impl.h"
#include "program/IndentedOutput.h"

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Ptv::MVXDataControl {
class InputsController;
}

namespace ProgramCommand {

/// `info`'s steps of the command template: loads the input files without
/// their dependencies and, per input, prints the report of every graph of
/// the package; returns no package, so nothing is saved.
class Informer_Impl : public AbstractKestruneCommand_Impl
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>;

    explicit Informer_Impl(Services* services);

    ProcessedPackage processInput(const QString& inputPath, const QString& outputPath,
                                  const PackageBox& package) override;
    /// Only the input files are read, never the packages they depend on.
    void loadPackages(const QStringList& inputs) override;
    /// Nothing is saved.
    OutputUse outputUse() const override { return OutputUse::None; }

    /// The report name of a value-type flag ("COLOR", "FLOAT1" ...).
    static QString typeName(unsigned int flags);
    /// The text of a default or preset value for its type flag; "(Cannot
    /// print default value)" for a type without text form or a value of
    /// another form.
    static QString valueToText(const boost::any& value, unsigned int flags);

private:
    void printInputs(const Ptv::MVXDataControl::InputsController* inputs);
    void printInputParameters(const Ptv::MVXDataControl::InputsController* inputs, bool hideDetails);
    void printOutputs(const Ptv::MVXData::Content::Graph& graph);
    void printAttributes(const GraphBox& graph);
    void printPresets(const Ptv::MVXData::Content::Graph& graph, bool hideDetails);

    Ptv::Program::IndentedOutput output;
    /// The line being put together as bytes, reused from line to line.
    std::string m_line;
};

} // namespace ProgramCommand
