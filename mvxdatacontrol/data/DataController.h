#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "data/Color.h"
#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "data/Vec.h"

class QMimeData;
class QUrl;

namespace Ptv::Data {
class BaseObject;
class ContainerListBase;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Desc {
struct Filter;
struct Function;
struct Parameter;
} // namespace Ptv::MVXData::Desc

namespace Ptv::MVXData::Content {
class CompFilter;
class CompNode;
class CompOutput;
class FuncData;
class FuncGraph;
class FuncNode;
class Function;
class FxMapGraph;
class FxMapNode;
class GUIObject;
class Graph;
class GraphOutput;
class Group;
class Package;
class PackagesList;
class ParamInput;
class Parameter;
class ParamsArray;
class ParamsArrayCell;
class Preset;
class PresetInput;
class Resource;
class RootOutput;
class SceneMaterialMapEntry;
class Usage;
class UVSetMaterialMapEntry;
class Option;
class ContentObjectBase;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class CompNodeController;
class FuncNodeController;
class FxMapNodeController;
class NodeController;
struct ObjectDescription;

/// Creation of content objects and the bridge between the typed constants
/// stored in packages and `boost::any` values. All operations are static.
///
/// The creators build a new object detached, fill it without undo records,
/// give it a fresh uid (and, for package items, a unique identifier) and
/// attach it to the tree with the caller's modification context, so that the
/// insertion is one undoable step of the caller's edit. They never open a
/// modification themselves.
///
/// Value words are the value-type bits of the node library (1 COLOR,
/// 2 GRAYSCALE, 4 BOOLEAN, 16 to 128 INTEGER1 to 4, 256 to 2048 FLOAT1 to 4,
/// 0x4000 STRING, 0x8000 path). A value of another type than the word asks
/// for is refused; nothing is converted.
class DataController
{
public:
    using ModificationContext = Ptv::Data::ModificationContext;
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;
    /// An index that appends at the end of any list.
    static constexpr std::uint64_t AppendIndex = ~std::uint64_t(0);

    // ---- Constant values -------------------------------------------------

    /// Undoable store into a graph input's default value and spot colour
    /// information; false when the value does not fit the input's word, and
    /// then nothing changes (the spot colour neither). An equal stored value
    /// is left alone.
    static bool setConstantValue(ModificationContext& context, Ptv::MVXData::Content::ParamInput& input,
                                 const boost::any& value);
    /// The same store without undo records (a refused value changes
    /// nothing either).
    static bool setConstantValueNoHistory(Ptv::MVXData::Content::ParamInput& input, const boost::any& value);
    /// Store into a preset input's value and spot colour, without undo
    /// records; false for an absent value or one that does not fit.
    static bool setConstantValueNoHistory(Ptv::MVXData::Content::PresetInput& input, const boost::any* value);
    /// The stored default value as the type of the input's word (empty when
    /// absent or of another class; `false` for a word without constants).
    static boost::any getValueAsAny(const Ptv::MVXData::Content::ParamInput& input);
    /// The stored value of a preset input as the type of its word.
    static boost::any getValueAsAny(const Ptv::MVXData::Content::PresetInput& input);

    /// Defaults of node-library parameter descriptions. With `relative` the
    /// description's flags 0x20000 (zero) and 0x40000 (one) win. A default
    /// of another type than the reader's (a description built from an odd
    /// package can hold one) is refused: the reader logs an error, answers
    /// the zero value of its type and sets `ok` (when given) to false.
    static bool getDescDefaultBool(bool relative, const Ptv::MVXData::Desc::Parameter& description);
    static Ptv::Data::Vec<int, 1> getDescDefaultInteger(bool relative,
                                                        const Ptv::MVXData::Desc::Parameter& description,
                                                        bool* ok = nullptr);
    /// T: Vec<int, 2..4> or Vec<float, 1..4>.
    template <typename T>
    static T getDescDefaultVector(bool relative, const Ptv::MVXData::Desc::Parameter& description,
                                  bool* ok = nullptr);
    static std::string getDescDefaultString(bool relative, const Ptv::MVXData::Desc::Parameter& description,
                                            bool* ok = nullptr);

    /// A detached copy of the stored constant when it has the class the
    /// description word names; null otherwise (also for a null object).
    static Ptv::Data::BaseObject* cloneConstantValue(unsigned int word, const Ptv::Data::BaseObject* stored);

    /// A new detached constant object holding the value. T: Vec<int, 1..4>,
    /// Vec<float, 1..4>, std::string, bool, and unsigned int (the
    /// `ConstantValueInt32` of INTEGER1 node parameters).
    template <typename T>
    static Ptv::Data::BaseObject* makeConstantValue(const T& value);
    /// A new parameter named by the identifier, holding the value as a
    /// constant, appended to the list without undo record. T: as
    /// makeConstantValue.
    template <typename T>
    static Ptv::MVXData::Content::Parameter* appendConstantParameter(Ptv::Data::ContainerListBase& parameters,
                                                                      const std::string& identifier, const T& value);
    /// A new function datum with the name and the value. T: Vec<int, 1>, std::string.
    template <typename T>
    static Ptv::MVXData::Content::FuncData* makeFuncData(const std::string& name, const T& value);

    // ---- Uids ------------------------------------------------------------

    /// A uid that neither is 0 nor satisfies the predicate.
    static std::uint32_t generateUid(const std::function<bool(std::uint32_t)>& isUsed);
    /// A uid never handed out by this function before in this process.
    static std::uint32_t generateUniqueUid();

    // ---- Creation --------------------------------------------------------
    //
    // Indices: an index up to the size of the receiving list inserts there
    // (the size appends), `AppendIndex` appends; any other index attaches
    // nothing: the object is not made and the result is null. A uid given
    // to `createGraphOutput` or `createParamInput` is kept unless an element
    // of the receiving list holds it already (committed or inserted earlier
    // in the running modification); a fresh one is drawn then. Fresh uids
    // are tested against both as well.

    static Ptv::MVXData::Content::Parameter* createParameter(ModificationContext& context,
                                                             Ptv::Data::ContainerListBase& parameters,
                                                             const Ptv::MVXData::Desc::Parameter& description);
    static Ptv::MVXData::Content::CompNode* createCompFilterNode(ModificationContext& context,
                                                                 Ptv::MVXData::Content::Graph& graph, int filterKind);
    static Ptv::MVXData::Content::CompNode* createInputNode(ModificationContext& context,
                                                            Ptv::MVXData::Content::Graph& graph,
                                                            const Ptv::MVXData::Content::ParamInput& input,
                                                            std::uint64_t index);
    static Ptv::MVXData::Content::CompNode* createCompOutputBridge(ModificationContext& context,
                                                                   Ptv::MVXData::Content::Graph& graph,
                                                                   const Ptv::MVXData::Content::GraphOutput& output,
                                                                   std::uint64_t index);
    static Ptv::MVXData::Content::CompNode* createInstanceNode(
        ModificationContext& context, Ptv::MVXData::Content::Graph& graph,
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>& instanced);
    static Ptv::MVXData::Content::FuncNode* createFunctionNode(ModificationContext& context,
                                                               Ptv::MVXData::Content::FuncGraph& graph,
                                                               int functionKind);
    static Ptv::MVXData::Content::FuncNode* createFuncInstanceNode(
        ModificationContext& context, Ptv::MVXData::Content::FuncGraph& graph,
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function>& function);
    static Ptv::MVXData::Content::GraphOutput* createGraphOutput(ModificationContext& context,
                                                                 Ptv::MVXData::Content::Graph& graph,
                                                                 const QString& identifier, std::uint32_t uid,
                                                                 std::uint64_t index);
    static Ptv::MVXData::Content::RootOutput* createRootOutput(ModificationContext& context,
                                                               Ptv::Data::ContainerList<Ptv::MVXData::Content::RootOutput>& rootOutputs,
                                                               const Ptv::MVXData::Content::GraphOutput& output);
    static Ptv::MVXData::Content::ParamInput* createParamInput(ModificationContext& context,
                                                               Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamInput>& inputs,
                                                               unsigned int type,
                                                               bool isConnectable, const QString& identifier,
                                                               std::uint32_t uid, std::uint64_t index);
    static Ptv::MVXData::Content::Usage* createUsage(ModificationContext& context,
                                                     Ptv::Data::ContainerList<Ptv::MVXData::Content::Usage>& usages,
                                                     const std::string& name, const std::string& colorSpace,
                                                     const std::string& components);
    /// One usage record: name, components, colour space.
    struct UsageRecord
    {
        std::string name;
        std::string components;
        std::string colorSpace;
    };
    static bool setUsages(ModificationContext& context, Ptv::Data::ContainerList<Ptv::MVXData::Content::Usage>& usages,
                          const std::vector<UsageRecord>& records);
    static Ptv::MVXData::Content::Preset* createPreset(ModificationContext& context,
                                                       Ptv::MVXData::Content::Graph& graph, const std::string& label);
    static Ptv::MVXData::Content::PresetInput* createPresetInput(ModificationContext& context,
                                                                 Ptv::MVXData::Content::Preset& preset, std::uint32_t uid,
                                                                 const std::string& identifier,
                                                                 const boost::any& value, unsigned int type);
    /// The same preset input, placed nowhere (the caller owns it).
    static Ptv::MVXData::Content::PresetInput* makePresetInput(std::uint32_t uid, const std::string& identifier,
                                                               const boost::any& value, unsigned int type);
    static Ptv::MVXData::Content::GUIObject* createGuiObject(ModificationContext& context,
                                                             Ptv::Data::ContainerList<Ptv::MVXData::Content::GUIObject>& guiObjects,
                                                             const std::string& text, const std::string& type,
                                                             const std::string& dependency);
    static Ptv::MVXData::Content::FxMapGraph* createFxMapGraph(ModificationContext& context,
                                                               Ptv::MVXData::Content::CompFilter& filter,
                                                               const std::string& name);
    static Ptv::MVXData::Content::FxMapNode* createFxMapNode(ModificationContext& context,
                                                             Ptv::MVXData::Content::FxMapGraph& graph,
                                                             const std::string& type);
    static Ptv::MVXData::Content::FxMapNode* duplicateFxMapNode(ModificationContext& context,
                                                                Ptv::MVXData::Content::FxMapGraph& graph,
                                                                const Ptv::MVXData::Content::FxMapNode& node);

    // Package items: the parent is a package or a folder of a package. The
    // item gets a uid that no item of the package holds and an identifier
    // made unique among the parent's items. An index at or past the end of
    // the parent's list (AppendIndex among them) appends.
    static Ptv::MVXData::Content::Graph* createGraph(ModificationContext& context, Ptv::Data::BaseObject& parent,
                                                     const QString& identifier, const QString& description,
                                                     std::uint64_t index);
    static Ptv::MVXData::Content::Function* createFunction(ModificationContext& context,
                                                           Ptv::Data::BaseObject& parent, const QString& identifier,
                                                           const QString& description, std::uint64_t index);
    static Ptv::MVXData::Content::Group* createGroup(ModificationContext& context, Ptv::Data::BaseObject& parent,
                                                     const QString& identifier, const QString& description,
                                                     std::uint64_t index);
    /// A resource without source (a scene resource for the type "scene").
    static Ptv::MVXData::Content::Resource* createResource(ModificationContext& context,
                                                           Ptv::Data::BaseObject& parent, const QString& identifier,
                                                           const std::string& type, const std::string& format,
                                                           const QString& filePath, std::uint64_t index);
    /// A resource whose source is a copy of its file at `linkedFilePath`.
    static Ptv::MVXData::Content::Resource* createLinkedResource(ModificationContext& context,
                                                                 Ptv::Data::BaseObject& parent,
                                                                 const QString& identifier, const std::string& type,
                                                                 const std::string& format, const QString& filePath,
                                                                 const QString& linkedFilePath, std::uint64_t index);
    /// A resource whose compressed bytes are stored in the package.
    static Ptv::MVXData::Content::Resource* createEmbeddedResource(ModificationContext& context,
                                                                   Ptv::Data::BaseObject& parent,
                                                                   const QString& identifier, const std::string& type,
                                                                   const std::string& format, const QByteArray& data,
                                                                   std::uint64_t index);
    /// A new package in the packages list (no uid: the list gives it one).
    static Ptv::MVXData::Content::Package* createPackage(ModificationContext& context,
                                                         Ptv::MVXData::Content::PackagesList& root,
                                                         const QString& identifier, const QString& description,
                                                         std::uint64_t index);
    /// Appends the ready item to the parent's items with an identifier made
    /// unique among them.
    static void addWithUniqueIdentifier(ModificationContext& context, Ptv::Data::BaseObject& parent,
                                        Ptv::MVXData::Content::ContentObjectBase* item);
    static Ptv::MVXData::Content::Option* createOption(ModificationContext& context,
                                                       Ptv::Data::ContainerList<Ptv::MVXData::Content::Option>& options,
                                                       const std::string& name, const std::string& value);
    static Ptv::MVXData::Content::Option* createFloatOption(ModificationContext& context,
                                                            Ptv::Data::ContainerList<Ptv::MVXData::Content::Option>& options,
                                                            const std::string& name, float value);
    static Ptv::MVXData::Content::ParamsArray* createParamsArray(
        ModificationContext& context, Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamsArray>& arrays,
        const std::string& name);
    static Ptv::MVXData::Content::ParamsArrayCell* createParamsArrayCell(
        ModificationContext& context, Ptv::Data::ContainerList<Ptv::MVXData::Content::ParamsArrayCell>& cells);
    /// Removes every element of the list with the context.
    static void clearList(ModificationContext& context, Ptv::Data::ContainerListBase& list);

    // ---- Removal -----------------------------------------------------------

    /// Removes the boxed objects as one undoable edit "Remove Data":
    /// packages of the packages list, items of a package or of a folder and
    /// compositing nodes of a graph. Empty boxes, objects that no longer
    /// hang in the live tree (a box given twice, an item inside a folder
    /// removed by the same call) and objects of other places are skipped.
    static void removeBoxes(const QList<ObjectBox>& boxes);
    /// The same inside the running modification; always true.
    static bool removeBoxesInContext(ModificationContext& context, const QList<ObjectBox>& boxes);

    // ---- Copy and paste (object URLs in MIME data) --------------------------

    /// MIME data whose URL list holds the URL of each object, in order (an
    /// empty URL for an object no data component names).
    static QMimeData* createMimeData(const QList<ObjectBox>& boxes);
    /// The object the URL designates now; empty when none is loaded.
    static ObjectBox getObjectFromQUrl(const QUrl& url);
    /// The objects the URLs designate, in order; unresolved URLs drop out.
    static QList<ObjectBox> getBoxesFromUrls(const QList<QUrl>& urls);
    static QList<ObjectBox> getBoxesFromMimeData(const QMimeData* mime);
    /// The local paths of the payload's "file" URLs.
    static QStringList getLocalFilesFromMimeData(const QMimeData* mime);
    /// Whether one of the local files ends with ".mvx" (case-sensitive).
    static bool hasPackageFile(const QMimeData* mime);
    /// The URL text the data components give the object.
    static QString getUrl(const ObjectBox& box);
    /// The URL of the package item that holds the object.
    static QString getItemUrl(const ObjectBox& box);

    // ---- Display descriptions ------------------------------------------------

    /// A text made only of spaces and line feeds becomes empty; any other
    /// text is kept.
    static QString blankToEmpty(const QString& text);
    /// "Graph", its help, the identifier and the attributes' description and
    /// label (blank texts emptied); all empty for an empty box.
    static ObjectDescription getGraphDescription(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>& graph);
    /// "Package", its help, the file name the packages list records for the
    /// package and its "desc" text (blank texts emptied).
    static ObjectDescription getPackageDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>& package);
    /// The kind label ("Pin", "Comment", "Frame") as title.
    static ObjectDescription getGuiObjectDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GUIObject>& object);
    /// The description its entry controller builds from the graph URL.
    static ObjectDescription getUVSetMaterialMapEntryDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMapEntry>& entry);
    /// The description of any content object, by its class (compositing
    /// node, node output, graph, resource, package function, package,
    /// folder, FX-map node, function node, parameter value, packages list,
    /// scene material entry, UV-set entry, GUI object); all empty for
    /// another object or an empty box.
    static ObjectDescription getDescription(const ObjectBox& object);
    /// Texts of the node's kind: its filter, the instanced graph, the graph
    /// input or output it stands for ("Ghost ..." when that is gone). All
    /// empty without node controller.
    static ObjectDescription getCompNodeDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node);
    /// The texts of the output's connector, else those of its node.
    static ObjectDescription getCompOutputDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompOutput>& output);
    static ObjectDescription getResourceDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>& resource);
    static ObjectDescription getFunctionItemDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function>& function);
    static ObjectDescription getFolderDescription(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Group>& folder);
    /// The label and help of the FX-map node kind's parameter set.
    static ObjectDescription getFxMapNodeDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FxMapNode>& node);
    /// The last "/" part of the function's label and its help; for an
    /// instance node also the called function's label and description.
    static ObjectDescription getFuncNodeDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode>& node);
    /// The package function the object lies in, else the parameter it
    /// lies in.
    static ObjectDescription getFunctionDescription(const ObjectBox& object);
    /// The parameter description's label with its set or node kind in
    /// brackets, and its help.
    static ObjectDescription getParameterDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Parameter>& parameter);
    static ObjectDescription getPackagesListDescription();
    static ObjectDescription getSceneMaterialMapEntryDescription(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::SceneMaterialMapEntry>& entry);

    /// The node controller of a node attached to the root, found through
    /// its graph's controller; null otherwise or when it is of another
    /// class. The `Any` forms answer the controller as found.
    static CompNodeController* getCompNodeController(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node);
    static NodeController* getAnyCompNodeController(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node);
    static FuncNodeController* getFuncNodeController(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode>& node);
    static NodeController* getAnyFuncNodeController(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode>& node);
    static FxMapNodeController* getFxMapNodeController(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FxMapNode>& node);
    static NodeController* getAnyFxMapNodeController(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FxMapNode>& node);

    // ---- Variables visible to function graphs ------------------------------

    /// The FX-map graph that is the object or holds it; null when none.
    static Ptv::MVXData::Content::FxMapGraph* getParentFxMapGraph(const Ptv::Data::BaseObject* object);
    /// (name, value type) of what a function graph at the place can read:
    /// the value inputs of the innermost graph or package function holding
    /// it (those sharing a bit with the type word), then the system
    /// variables of its context (FX-map graph, pixel processor) of exactly
    /// that type. Type word 0: every value type. Empty for a place that is
    /// not attached to the root or lies in no graph or function.
    static std::list<std::pair<std::string, int>> getVisibleVariables(const ObjectBox& place, int type);

    // ---- Node library lookups by kind ------------------------------------

    static std::shared_ptr<Ptv::MVXData::Desc::Filter> getFilter(int filterKind);
    static std::shared_ptr<Ptv::MVXData::Desc::Function> getFunction(int functionKind);
};

} // namespace Ptv::MVXDataControl
