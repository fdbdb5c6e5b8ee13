#pragma once

#include <boost/any.hpp>

#include "app/AbstractKestruneCommand_Impl.h"
#include "program/IndentedOutput.h"

namespace Ptv::MVXData::Content {
class Graph;
class ParamInput;
} // namespace Ptv::MVXData::Content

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

    /// The report name of a value-type flag ("COLOR", "FLOAT1" ...).
    static QString typeName(unsigned int flags);
    /// The text of a default or preset value for its type flag; "(Cannot
    /// print default value)" for a type without text form or a value of
    /// another form.
    static QString valueToText(const boost::any& value, unsigned int flags);

    /// The value-type bits of the inputs listed with their parameters.
    static constexpr unsigned int valueInputTypes = 0x4FF4u;
    /// An input listed under INPUT: a connectable one (an image entry), as
    /// the inputs controller sorts them.
    static bool isEntryInput(const Ptv::MVXData::Content::ParamInput& input);
    /// An input listed with its parameters: not connectable, of a value
    /// type (`valueInputTypes`), as the inputs controller sorts them.
    static bool isValueInput(const Ptv::MVXData::Content::ParamInput& input);

private:
    void printInputs(const Ptv::MVXData::Content::Graph& graph);
    void printInputParameters(const Ptv::MVXData::Content::Graph& graph, bool hideDetails);
    void printOutputs(const Ptv::MVXData::Content::Graph& graph);
    void printAttributes(const GraphBox& graph);
    void printPresets(const Ptv::MVXData::Content::Graph& graph, bool hideDetails);

    Ptv::Program::IndentedOutput output;
};

} // namespace ProgramCommand
