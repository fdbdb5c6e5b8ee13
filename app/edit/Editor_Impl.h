#pragma once

#include "app/AbstractKestruneCommand_Impl.h"
#include "app/edit/OptionTextValues.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Ptv::MVXDataControl {
class CompFilterNodeController;
class CompGraphController;
class CompInstanceNodeController;
class CompNodeController;
class GraphItemIndex;
class InputsController;
class OutputConnectorController;
class ResourceListener;
} // namespace Ptv::MVXDataControl

namespace ProgramCommand {

class EditJournal;
struct SwitchToConstantLookups;

/// What `--connect-image` asks for one graph input: the image file and the
/// settings of its resource and nodes.
struct ImageConnectionRequest
{
    QString path;
    QString format;
    float level = 0.f;
    bool tiling = false;
    bool absoluteSize = false;
    BitDepth bitDepth;
};

/// What was made for one connected image: the linked resource, the bitmap
/// node, the transformation node it feeds and that node's output.
struct ImageConnectionNodes
{
    Ptv::MVXDataControl::ResourceListener* resource = nullptr;
    Ptv::MVXDataControl::CompFilterNodeController* bitmap = nullptr;
    Ptv::MVXDataControl::CompFilterNodeController* transformation = nullptr;
    Ptv::MVXDataControl::OutputConnectorController* output = nullptr;
};

/// The step of the edit family run once per input package: selects the
/// graph, names the produced graph, edits it in place or builds a new graph
/// around an instance of it, then applies the attribute, output, preset,
/// parameter, bit-depth and image options. Whatever an input changed is
/// undone once it is saved, or when it fails (and then nothing is saved
/// for it), so a later input, a dependency or a merge target never sees
/// another input's edits. An output merged into and saved over its own
/// file keeps what was merged: it is what that file holds now.
class Editor_Impl : public AbstractKestruneCommand_Impl
{
public:
    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>;
    using ImageRequests = QMap<QString, ImageConnectionRequest>;
    /// By input name, in name order.
    using ImageNodes = QMap<QString, ImageConnectionNodes>;

    explicit Editor_Impl(Services* services);
    ~Editor_Impl() override;

    /// Stops the command on option values that no input could take: an
    /// empty `output-graph-name`, an instance input named twice by
    /// `connect-input` or by both `connect-input` and `connect-image`.
    void afterOptions() override;
    ProcessedPackage processInput(const QString& inputPath, const QString& outputPath,
                                  const PackageBox& package) override;
    /// Saves the processed package, then undoes the input's edits (saved or
    /// not), so that no later input sees them. An output merged into (see
    /// `outputDone`) is not saved here.
    void savePackage(const ProcessedPackage& package, const QString& outputPath) override;
    /// With `output-merge`, an output other than the input's own package
    /// receives the graphs of every input merged into it in memory and is
    /// saved once, here, after the last of them; then what they changed is
    /// undone. An input that failed left nothing in it. When the save
    /// fails, each input merged into it is reported skipped.
    bool outputDone(const QString& outputKey) override;
    void reset() override;
    void resetInput() override;
    /// With `output-merge` the output is read and merged into.
    OutputUse outputUse() const override;

    // ---- Graph selection and naming ------------------------------------------
    GraphBox selectInputGraph(const PackageBox& package);
    QString outputGraphName(const Ptv::MVXDataControl::CompGraphController* inputGraph) const;
    /// With `output-merge`, the package of the existing output file; else a
    /// new package named after the output graph, registered without a file.
    PackageBox prepareOutputPackage(const PackageBox& input, const QString& outputGraphName,
                                    const QString& outputPath);

    // ---- Attributes -------------------------------------------------------------
    /// Copies the source graph's attributes (when given) and applies the
    /// attribute options to the output graph, then its icon.
    void processOutputGraphAttribute(const GraphBox& source);

    // ---- Instantiation ----------------------------------------------------------
    void processInstanceOutputs(Ptv::MVXDataControl::CompGraphController* inputGraph,
                                const Ptv::MVXDataControl::CompInstanceNodeController* instance);
    void processInputConnectionsToInstance(Ptv::MVXDataControl::InputsController* inputs,
                                           const Ptv::MVXDataControl::CompInstanceNodeController* instance);
    void processAndExposeInstanceParameters(Ptv::MVXDataControl::InputsController* inputs,
                                            const Ptv::MVXDataControl::CompInstanceNodeController* instance);
    void copyInstancePresets(Ptv::MVXDataControl::CompGraphController* inputGraph);

    // ---- In place -------------------------------------------------------------------
    /// Rewrites the references inside the package to the renamed graph (or
    /// to anything below it) from its old URL to its new one.
    void followGraphRename(const PackageBox& package, const QString& oldUrl, const QString& newUrl);
    void removeOutputNodes();
    /// With `output-merge`, an existing output other than the input keeps
    /// its graphs and receives a copy of the edited graph (under a name of
    /// its own when taken) with copies of the resources of its package that
    /// it reads; what else it refers to (graphs of its package or of
    /// others) becomes a dependency of the output. Refused when the output
    /// would then depend on itself. The package to save.
    PackageBox mergeEditedGraph(const PackageBox& input, const GraphBox& edited, const QString& outputPath);
    /// With `output-merge` and no output file yet: a copy of the edited
    /// input package, registered under the output's path as the file would
    /// be once loaded, that the later inputs merge into and that is saved
    /// once after the last of them. The input's edits are undone.
    PackageBox makeOutputBase(const PackageBox& input, const QString& outputPath);
    /// Refuses the input when the graph, put into the output, would make
    /// the output depend on itself: one of the packages it refers to (by
    /// uid in the packages list) depends on the output.
    void refuseDependencyCycle(const QString& graph, const QSet<std::uint32_t>& referred, const PackageBox& output,
                               const QString& outputPath) const;
    void warnIgnoredConnectInputOption() const;
    void warnIgnoredHideParameterOptions() const;

    // ---- Presets and parameters -------------------------------------------------
    void processPresetRemoval();
    void insertPresetsFiles();
    void processSetDefaultValues();
    void processSwitchToConstant();
    /// Removes the value input and replaces every function node that read
    /// it by a constant node of the value text (the input's default value
    /// when the text is empty). `argument` is the option argument as given,
    /// for messages (by default the identifier and the text joined by "@").
    /// With lookups, the input and its readers are taken from there (a run
    /// over many arguments makes them once).
    void switchInputToConstant(const QString& identifier, const QString& valueText,
                               const QString& argument = QString(), SwitchToConstantLookups* lookups = nullptr);
    void processSetBitDepth();

    // ---- Images ----------------------------------------------------------------------
    /// The requests of the option values; stops the command on a malformed
    /// value.
    static ImageRequests parseConnectImageRequests(const QStringList& values);
    /// Resources and nodes for every request whose input is there (the
    /// instance's input when instantiating, else the graph's input node);
    /// nothing without the option. An input that is not there fails before
    /// its image is opened.
    std::optional<ImageNodes> processImageConnections(
        const PackageBox& package, const Ptv::MVXDataControl::CompInstanceNodeController* instance = nullptr);
    Ptv::MVXDataControl::ResourceListener* importImageResource(const PackageBox& package,
                                                                const ImageConnectionRequest& request);
    void setImageResourceCooking(Ptv::MVXDataControl::ResourceListener* resource,
                                 const ImageConnectionRequest& request);
    Ptv::MVXDataControl::CompFilterNodeController* createBitmapNode(Ptv::MVXDataControl::ResourceListener* resource,
                                                                     const BitDepth& bitDepth);
    Ptv::MVXDataControl::CompFilterNodeController* createImageTransformationNode(bool tiling, bool absoluteSize);
    void processImageConnectionsInPlace(const std::optional<ImageNodes>& nodes);
    void processImageConnectionsToInstance(const std::optional<ImageNodes>& nodes,
                                           const Ptv::MVXDataControl::CompInstanceNodeController* instance);

    // ---- Run state --------------------------------------------------------------------
    Ptv::MVXDataControl::CompGraphController* outputGraphController() const { return m_outputGraph; }
    QPointF inputNodeCursor() const { return m_inputCursor; }
    QPointF outputNodeCursor() const { return m_outputCursor; }

private:
    ProcessedPackage processSelectedGraph(const QString& inputPath, const QString& outputPath,
                                          const PackageBox& package);
    /// In place, the graph's input nodes are looked up in the index.
    void connectImage(const QString& name, const ImageConnectionRequest& request, const PackageBox& package,
                      const Ptv::MVXDataControl::CompInstanceNodeController* instance, ImageNodes& nodes,
                      Ptv::MVXDataControl::GraphItemIndex& index);
    /// Removes what was made for the image input named by the failure's
    /// scope and logs the failure as warnings.
    void dropImageConnection(const ImageConnectionNodes& made, const QString& message);
    /// The node parameter made constant, or its relation to its context set;
    /// a failure of the image input when the parameter cannot be changed.
    void setImageNodeConstant(Ptv::MVXDataControl::CompNodeController* node, const char* parameter,
                              const boost::any& value);
    void setImageNodeRelativeTo(Ptv::MVXDataControl::CompNodeController* node, const char* parameter, int method);
    QStringList listOption(const char* name) const;
    QString textOption(const char* name) const;
    bool given(const char* name) const;

    /// Undoes the input's edits once it is saved or has failed (an empty
    /// journal when nothing is recorded).
    void rollBackInput();
    /// Undoes the journal's edits as a whole; a failure is logged and stops
    /// the run before its next input.
    void rollBack(std::unique_ptr<EditJournal> journal, const QString& what);
    /// With `output-merge`, keeps the processed package for its save after
    /// the last input merged into it when it is another package than the
    /// input's (or is kept already): the input's journal goes to the
    /// output's.
    void keepMergedOutput(const ProcessedPackage& processed, const PackageBox& input, const QString& outputPath);
    /// The output kept for the path, or null.
    PackageBox heldOutput(const QString& outputPath) const;
    /// The names of the items that the output's object URLs name in the
    /// output itself, whether it has them or not: an item merged into it
    /// takes none of them.
    const QSet<QString>& namesReferencedIn(const PackageBox& output);
    /// Drops the graph controllers the input's package holds once the input
    /// is done, so that a run over many inputs holds one input's at a time
    /// (they are built again when a later input needs them).
    void releaseInputControllers();

    std::unique_ptr<EditJournal> m_journal;
    /// An output that inputs are merged into, saved after the last of them:
    /// the package, the output path of the first, the inputs merged and
    /// what they changed.
    struct HeldOutput
    {
        PackageBox package;
        QString path;
        QStringList inputs;
        std::unique_ptr<EditJournal> journal;
        /// Made by this run of its first input (`makeOutputBase`): no file
        /// holds it until it is saved.
        bool made = false;
    };
    /// Takes the output's path off a made output that is not saved.
    void dropMadeOutput(const HeldOutput& held);
    /// The package `makeOutputBase` made for the input being processed.
    const Ptv::MVXData::Content::Package* m_madeOutput = nullptr;
    /// By resolved output path.
    std::map<QString, HeldOutput> m_heldOutputs;
    /// The packages of `m_heldOutputs`: their controllers stay while held.
    QSet<const Ptv::MVXData::Content::Package*> m_heldPackages;
    /// By output merged into, until it is saved (see `namesReferencedIn`).
    QHash<const Ptv::MVXData::Content::Package*, QSet<QString>> m_namesReferenced;
    QString m_currentInputPath;
    PackageBox m_inputPackage;
    /// Set when undoing an input's edits failed: no further input is
    /// processed in this run.
    bool m_rollBackFailed = false;
    Ptv::MVXDataControl::CompGraphController* m_outputGraph = nullptr;
    QPointF m_inputCursor;
    QPointF m_outputCursor;
    QString m_imageInputName;
    /// What the image input being processed has made so far.
    ImageConnectionNodes m_imageInProgress;
};

} // namespace ProgramCommand
