#pragma once

#include <memory>
#include <string>

#include <QSharedPointer>

namespace Ptv::MVXDataControl {

class InputConnectorController;
class NodeController;
class OutputConnectorController;
class SettingsComponent;

/// Conversion nodes between compositing outputs and inputs of unrelated
/// types: a "grayscaleconversion" node from a colour output to a greyscale
/// input (also one typed greyscale or float), a "gradient" node from a
/// greyscale output to a colour input. A generator is offered only while a
/// `SettingsComponent` is registered and the user preference
/// "preferences/graph/insertConversionNode" is on; the compositing node
/// controllers then accept such links. Stateless.
class CompNodeGeneratorProvider
{
public:
    /// One connection request.
    struct Context
    {
        /// Value-type flags of the source output, as its node resolves them.
        int outputType = 0;
        /// Value-type flags of the target input, as its node resolves them.
        int inputType = 0;
        /// The source output (not owned; may be null).
        OutputConnectorController* output = nullptr;
        /// The target input (not owned; may be null).
        InputConnectorController* input = nullptr;
        /// The registered settings component, null when none.
        QSharedPointer<SettingsComponent> settings;
    };

    /// Inserts a conversion node for one request.
    class Generator
    {
    public:
        explicit Generator(Context context);
        virtual ~Generator();
        Generator(const Generator&) = delete;
        Generator& operator=(const Generator&) = delete;

        /// Adds the conversion node with its link from the request's output
        /// and its link to the request's input as ONE undoable edit, all or
        /// nothing; the new node's controller, or null when nothing was
        /// added (no conversion for the types, a connector missing, or a
        /// link that could not be made).
        virtual NodeController* generate() = 0;

        const Context& getContext() const { return m_context; }

    private:
        Context m_context;
    };

    /// The request for a link from the source node's output to the target
    /// node's input: both types are asked first, then both connectors.
    static Context makeGenerator(const NodeController* source, const std::string& outputIdentifier,
                                 const NodeController* target, const std::string& inputIdentifier,
                                 const QSharedPointer<SettingsComponent>& settings);
    /// A generator for the request, or null (no settings component, the
    /// preference off, or no conversion between the two types). The
    /// preference is read at every call.
    static std::shared_ptr<Generator> getGenerators(const Context& context);
    /// Whether `getGenerators` would offer one.
    static bool canGenerate(const Context& context);
    /// The filter kind of the conversion node between the two exact types,
    /// or -1 when there is none.
    static int conversionFilterKind(int outputType, int inputType);
};

} // namespace Ptv::MVXDataControl
