#pragma once

#include <memory>
#include <string>

#include <QByteArray>
#include <QString>

namespace Ptv::MVXData::Desc {
struct Filter;
struct Function;
} // namespace Ptv::MVXData::Desc

/// Factories of content objects: each returns a new, parentless object of
/// the package model holding the values that identify it, written directly
/// (no modification context, no undo record, no data message). The caller
/// owns the object and attaches it, as a rule inside a modification
/// context. Members a factory does not mention keep their class defaults;
/// descriptions are stored only when not empty.
namespace Ptv::MVXData::Content {

class BinEmbedded;
class CompFilter;
class CompInputBridge;
class CompInstance;
class CompOutput;
class CompOutputBridge;
class Dependency;
class ExternalCopy;
class FuncGraph;
class FuncNode;
class Function;
class FxMapData;
class FxMapGraph;
class FxMapNode;
class Graph;
class GraphOutput;
class Group;
class GUIObject;
class Option;
class Package;
class ParamInput;
class ParamsArray;
class ParamsArrayCell;
class Resource;
class RootOutput;

/// Embedded data: the bytes taken as UTF-8 text, and the length.
BinEmbedded* createBinEmbedded(const QByteArray& data, unsigned int length);
CompFilter* createCompFilter(const std::shared_ptr<const Ptv::MVXData::Desc::Filter>& filter);
CompInputBridge* createCompInputBridge(unsigned int entry);
CompInstance* createCompInstance(const std::string& path);
CompOutput* createCompOutput(unsigned int outputType, unsigned int uid);
CompOutputBridge* createCompOutputBridge(unsigned int output);
Dependency* createDependency(const std::string& filename, unsigned int uid, const std::string& type,
                             unsigned int fileUID, unsigned int versionUID);
ExternalCopy* createExternalCopy(const QString& filename);
/// An empty function graph.
FuncGraph* createFuncGraph();
/// A function node applying the function, typed by its value type.
FuncNode* createFuncNode(const std::shared_ptr<const Ptv::MVXData::Desc::Function>& function, unsigned int uid);
/// A package function of the void type holding an empty function graph.
Function* createFunction(const QString& identifier, const QString& description);
FxMapGraph* createFxMapGraph(const std::string& name, unsigned int uid);
/// An FX-map data record; the text goes into "type".
FxMapData* createFxMapData(const std::string& type, unsigned int uid);
FxMapNode* createFxMapNode(const std::string& type, unsigned int data, unsigned int uid);
/// A compositing graph whose root is enabled.
Graph* createGraph(const QString& identifier, const QString& description);
GraphOutput* createGraphOutput(const QString& identifier, unsigned int uid, unsigned int channels,
                               const std::string& description, bool enabled);
Group* createGroup(const QString& identifier, const QString& description);
GUIObject* createGUIObject(unsigned int uid, const std::string& guiName, const std::string& type,
                           const std::string& dependency);
Option* createOption(const std::string& name, const std::string& value);
/// An option whose value is the number in the general format with six
/// significant digits.
Option* createFloatOption(const std::string& name, float value);
Package* createPackage(const QString& identifier, const QString& description);
ParamInput* createParamInput(const QString& identifier, unsigned int type, bool isConnectable, unsigned int uid);
ParamsArray* createParamsArray(const std::string& name, unsigned int uid);
ParamsArrayCell* createParamsArrayCell(unsigned int uid);
/// A scene resource when the type is exactly "scene", else a plain
/// resource; its source is attached by the caller.
Resource* createResourceScene(const QString& identifier, const std::string& type, const std::string& format,
                              unsigned int uid, const QString& filepath);
RootOutput* createRootOutput(unsigned int output, unsigned int format, unsigned int mipmaps,
                             const std::string& userTag, bool enabled);

} // namespace Ptv::MVXData::Content
