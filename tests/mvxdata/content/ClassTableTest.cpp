// Element names, member order, optional members, converter masks and
// defaults of every package content class, checked against one table: the
// children and the XML a default object writes.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QStringList>

#include "ContentTestTools.h"
#include "data/AttributeBase.h"
#include "mvxdata/content/CompImplementation.h"
#include "mvxdata/content/Content.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"

namespace {

using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;
using Kind = BaseObject::Kind;

/// Creates a default object of a class and tells whether an object is one.
struct Maker
{
    // Returns a new object through a raw pointer that the caller owns; the tests below put it into
    // a unique_ptr straight away.
    std::function<BaseObject*()> create;
    // Answers by dynamic_cast, so an object of a class derived from the row's class also counts as
    // one, and a null pointer does not.
    std::function<bool(const BaseObject*)> isA;
    BaseObject* operator()() const { return create(); }
};

// One row of the table. Rows are filled by position, so a field that is inserted or moved here has
// to be moved in the rows as well.
struct ClassCase
{
    // Also becomes the suffix of the test name, so it has to be unique and limited to letters,
    // digits and underscores. Two rows are further picked out by this text in the tests,
    // PackagesList and PackagesListContent.
    const char* className;
    Maker make;
    // Element name expected in the class's own record. It need not be unique: Content and
    // PackagesListContent both use "content", and two parameter lists both use "parameters".
    const char* element;
    // The flag in the record of a stand-alone object. A member's flag is checked separately
    // through the "?" in the owner's children text, and the two can differ: GraphInputsList is
    // optional here, while Function lists "paraminputs" without a "?".
    bool optional;
    // Besides being compared with the object's kind, this selects the read-back step, which runs
    // for Struct rows alone.
    Kind kind;
    /// Children in visit order: name, "?" when optional, "@mask" when the
    /// mask is not 0, "=default text" for a value member.
    const char* children;
    /// What a default-constructed object writes.
    const char* defaultXml;
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the same
// namespace as ClassCase. With it, a failing case is reported by class name instead of as a dump
// of the struct's bytes.
void PrintTo(const ClassCase& entry, std::ostream* out)
{
    *out << entry.className;
}

// Binds the type T into two plain callables, which lets rows for unrelated classes sit in one
// array of a single type.
template <typename T>
Maker make()
{
    // The braces fill Maker in member order, create first and then isA. Neither lambda captures
    // anything, so a Maker can be copied freely along with its row.
    return {[] { return new T; }, [](const BaseObject* object) { return dynamic_cast<const T*>(object) != nullptr; }};
}

// Both the parameterized tests and the coverage test run over this array, so a new row also
// requires the full package to contain the class with its members set. The two texts of a row
// depend on each other: in Dependency, "uid?=0" is optional and unset, so it is missing from the
// XML, while "type=" is required and is written as an empty value. Lists, unions and constant
// values have an empty children text because a default one has no children to visit.
const ClassCase classCases[] = {
    // Package header and metadata trees.
    {"Package", make<Package>(), "package", false, Kind::Struct,
     "identifier= desc?= formatVersion= updaterVersion?= fileUID= versionUID=0 featureVersions? metadata? "
     "dependencies content",
     R"(<package><identifier v=""/><formatVersion v=""/><fileUID v=""/><versionUID v="0"/><dependencies/><content/></package>)"},
    {"Dependency", make<Dependency>(), "dependency", false, Kind::Struct,
     "filename@1= uid?=0 type= fileUID=0 versionUID=0",
     R"(<dependency><filename v=""/><type v=""/><fileUID v="0"/><versionUID v="0"/></dependency>)"},
    {"Option", make<Option>(), "option", false, Kind::Struct, "name= value=",
     R"(<option><name v=""/><value v=""/></option>)"},
    {"Options", make<Options>(), "options", false, Kind::List, "", "<options/>"},
    {"Content", make<Content>(), "content", false, Kind::List, "", "<content/>"},
    {"PackagesList", make<PackagesList>(), "packageslist", false, Kind::Struct, "identifier= content",
     R"(<packageslist><identifier v=""/><content/></packageslist>)"},
    {"PackagesListContent", make<PackagesListContent>(), "content", false, Kind::List, "", "<content/>"},
    {"Tree", make<Tree>(), "tree", true, Kind::List, "", "<tree/>"},
    {"TreeList", make<TreeList>(), "treelist", false, Kind::Struct, "name= tree?",
     R"(<treelist><name v=""/></treelist>)"},
    {"TreeValueStr", make<TreeValueStr>(), "treestr", false, Kind::Struct, "name= value=",
     R"(<treestr><name v=""/><value v=""/></treestr>)"},
    {"TreeValueUrl", make<TreeValueUrl>(), "treeurl", false, Kind::Struct, "name= value=",
     R"(<treeurl><name v=""/><value v=""/></treeurl>)"},

    // Attributes, icon, usage, graph input parameters.
    {"Attributes", make<Attributes>(), "attributes", true, Kind::Struct,
     "category?= label?= author?= authorURL?= tags?= description?= usertags?= icon? hideInLibrary?=0 "
     "physicalSize?=0 0 0",
     "<attributes/>"},
    {"Icon", make<Icon>(), "icon", false, Kind::Struct, "datalength=0 format?= strdata=",
     R"(<icon><datalength v="0"/><strdata v=""/></icon>)"},
    {"Usage", make<Usage>(), "usage", false, Kind::Struct, "components= name= colorspace?=",
     R"(<usage><components v=""/><name v=""/></usage>)"},
    {"ParamInput", make<ParamInput>(), "paraminput", false, Kind::Struct,
     "identifier= uid=0 attributes? usages? disabled?=0 isConnectable?=0 type=0 defaultValue? spotColorInfo? "
     "defaultWidget group?= visibleIf?= metadata?",
     R"(<paraminput><identifier v=""/><uid v="0"/><type v="0"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>)"},
    {"DefaultWidget", make<DefaultWidget>(), "defaultWidget", false, Kind::Struct, "name= options",
     R"(<defaultWidget><name v=""/><options/></defaultWidget>)"},
    {"GraphInputsList", make<GraphInputsList>(), "paraminputs", true, Kind::List, "", "<paraminputs/>"},

    // Graph content classes.
    {"Graph", make<Graph>(), "graph", false, Kind::Struct,
     "identifier= uid=0 graphtype?= attributes? baseParameterOverrides? paraminputs? primaryInput?=0 graphOutputs "
     "compNodes baseParameters GUIObjects? options? root mvxpresets? metadata?",
     R"(<graph><identifier v=""/><uid v="0"/><graphOutputs/><compNodes/><baseParameters/><root/></graph>)"},
    {"Group", make<Group>(), "group", false, Kind::Struct, "uid=0 identifier= desc?= metadata? content",
     R"(<group><uid v="0"/><identifier v=""/><content/></group>)"},
    {"Function", make<Function>(), "function", false, Kind::Struct,
     "identifier= uid=0 attributes? paraminputs type=0 paramValue",
     R"(<function><identifier v=""/><uid v="0"/><paraminputs/><type v="0"/><paramValue/></function>)"},
    {"GraphOutput", make<GraphOutput>(), "graphoutput", false, Kind::Struct,
     "identifier= uid=0 attributes? usages? channels?=1 disabled?=0 group?= visibleIf?= metadata?",
     R"(<graphoutput><identifier v=""/><uid v="0"/></graphoutput>)"},
    {"Root", make<Root>(), "root", false, Kind::Struct, "disabled?=0 rootOutputs?", "<root/>"},
    {"RootOutput", make<RootOutput>(), "rootOutput", false, Kind::Struct,
     "output=0 format=0 mipmaps?=0 usertag= disabled?=0",
     R"(<rootOutput><output v="0"/><format v="0"/><usertag v=""/></rootOutput>)"},
    {"Preset", make<Preset>(), "mvxpreset", false, Kind::Struct, "label= presetinputs usertags?=",
     R"(<mvxpreset><label v=""/><presetinputs/></mvxpreset>)"},
    {"PresetInput", make<PresetInput>(), "presetinput", false, Kind::Struct,
     "uid=0 identifier= paramValue spotColorInfo? type=0",
     R"(<presetinput><uid v="0"/><identifier v=""/><paramValue/><type v="0"/></presetinput>)"},
    {"GraphOutputsList", make<GraphOutputsList>(), "graphOutputs", false, Kind::List, "", "<graphOutputs/>"},
    {"GraphParametersList", make<GraphParametersList>(), "baseParameters", false, Kind::List, "",
     "<baseParameters/>"},
    {"GraphPresetsList", make<GraphPresetsList>(), "mvxpresets", true, Kind::List, "", "<mvxpresets/>"},
    {"PresetInputList", make<PresetInputList>(), "presetinputs", false, Kind::List, "", "<presetinputs/>"},
    {"RootOutputList", make<RootOutputList>(), "rootOutputs", true, Kind::List, "", "<rootOutputs/>"},

    // Compositing nodes.
    {"CompNode", make<CompNode>(), "compNode", false, Kind::Struct,
     "uid=0 userId?= connections? GUILayout? compOutputs? guiConnections? internalRouting? compImplementation "
     "inputValues? options? disabled?=0",
     R"(<compNode><uid v="0"/><compImplementation/></compNode>)"},
    {"CompImplementation", make<CompImplementation>(), "compImplementation", false, Kind::Union, "",
     "<compImplementation/>"},
    {"CompFilter", make<CompFilter>(), "compFilter", false, Kind::Struct,
     "filter= parameters paramsArrays? paramsGraphs?",
     R"(<compFilter><filter v=""/><parameters/></compFilter>)"},
    {"CompInstance", make<CompInstance>(), "compInstance", false, Kind::Struct,
     "path= parameters outputBridgings?", R"(<compInstance><path v=""/><parameters/></compInstance>)"},
    {"CompInputBridge", make<CompInputBridge>(), "compInputBridge", false, Kind::Struct, "entry=0 parameters",
     R"(<compInputBridge><entry v="0"/><parameters/></compInputBridge>)"},
    {"CompOutputBridge", make<CompOutputBridge>(), "compOutputBridge", false, Kind::Struct, "output=0",
     R"(<compOutputBridge><output v="0"/></compOutputBridge>)"},
    {"CompOutput", make<CompOutput>(), "compOutput", false, Kind::Struct, "uid=0 comptype?=0",
     R"(<compOutput><uid v="0"/></compOutput>)"},
    {"CompInputValue", make<CompInputValue>(), "compInputValue", false, Kind::Struct, "identifier= type=0",
     R"(<compInputValue><identifier v=""/><type v="0"/></compInputValue>)"},
    {"Routing", make<Routing>(), "routing", false, Kind::Struct, "input= output=0",
     R"(<routing><input v=""/><output v="0"/></routing>)"},
    {"OutputBridging", make<OutputBridging>(), "outputBridging", false, Kind::Struct, "uid=0 identifier=",
     R"(<outputBridging><uid v="0"/><identifier v=""/></outputBridging>)"},
    {"CommonParameterOverride", make<CommonParameterOverride>(), "baseParameterOverride", false, Kind::Struct,
     "identifier= defaultRelativeTo?=4294967295 defaultValue?",
     R"(<baseParameterOverride><identifier v=""/></baseParameterOverride>)"},
    {"ParamsArray", make<ParamsArray>(), "paramsArray", false, Kind::Struct, "name= uid=0 paramsArrayCells",
     R"(<paramsArray><name v=""/><uid v="0"/><paramsArrayCells/></paramsArray>)"},
    {"ParamsArrayCell", make<ParamsArrayCell>(), "paramsArrayCell", false, Kind::Struct, "uid=0 parameters",
     R"(<paramsArrayCell><uid v="0"/><parameters/></paramsArrayCell>)"},
    {"CompNodes", make<CompNodes>(), "compNodes", false, Kind::List, "", "<compNodes/>"},
    {"CompNodeOutputList", make<CompNodeOutputList>(), "compOutputs", true, Kind::List, "", "<compOutputs/>"},
    {"GUIConnectionList", make<GUIConnectionList>(), "guiConnections", true, Kind::List, "", "<guiConnections/>"},
    {"RoutingList", make<RoutingList>(), "internalRouting", true, Kind::List, "", "<internalRouting/>"},
    {"OutputBridgings", make<OutputBridgings>(), "outputBridgings", true, Kind::List, "", "<outputBridgings/>"},
    {"CommonParameterOverrideList", make<CommonParameterOverrideList>(), "baseParameterOverrides", true, Kind::List,
     "", "<baseParameterOverrides/>"},
    {"FilterParamsList", make<FilterParamsList>(), "parameters", false, Kind::List, "", "<parameters/>"},
    {"CompInstanceParamsList", make<CompInstanceParamsList>(), "parameters", false, Kind::List, "",
     "<parameters/>"},

    // FX-map graphs.
    {"FxMapGraph", make<FxMapGraph>(), "paramsGraph", false, Kind::Struct,
     "name= uid=0 rootnode?=0 paramsGraphDatas paramsGraphNodes GUIObjects?",
     R"(<paramsGraph><name v=""/><uid v="0"/><paramsGraphDatas/><paramsGraphNodes/></paramsGraph>)"},
    {"FxMapNode", make<FxMapNode>(), "paramsGraphNode", false, Kind::Struct,
     "uid=0 userId?= connections? GUILayout? type= data=0 disabled?=0",
     R"(<paramsGraphNode><uid v="0"/><type v=""/><data v="0"/></paramsGraphNode>)"},
    {"FxMapData", make<FxMapData>(), "paramsGraphData", false, Kind::Struct,
     "identifier?= uid=0 type= parameters?", R"(<paramsGraphData><uid v="0"/><type v=""/></paramsGraphData>)"},

    // Resources and material maps.
    {"Resource", make<Resource>(), "resource", false, Kind::Struct,
     "identifier= uid=0 type= colorSpace?= premultipliedAlpha?=1 format= cookedFormat?=0 cookedQuality?=0 "
     "filepath@1= attributes? source? options? tree? metadata?",
     R"(<resource><identifier v=""/><uid v="0"/><type v=""/><format v=""/><filepath v=""/></resource>)"},
    {"ResourceScene", make<ResourceScene>(), "resourceScene", false, Kind::Struct,
     "identifier= uid=0 type= colorSpace?= premultipliedAlpha?=1 format= cookedFormat?=0 cookedQuality?=0 "
     "filepath@1= attributes? source? options? tree? metadata? isUdim?=0 sceneMaterialMap?",
     R"(<resourceScene><identifier v=""/><uid v="0"/><type v=""/><format v=""/><filepath v=""/></resourceScene>)"},
    {"ExternalCopy", make<ExternalCopy>(), "externalcopy", false, Kind::Struct, "filename@1=",
     R"(<externalcopy><filename v=""/></externalcopy>)"},
    {"BinEmbedded", make<BinEmbedded>(), "binembedded", false, Kind::Struct, "datalength=0 format?=0 strdata=",
     R"(<binembedded><datalength v="0"/><strdata v=""/></binembedded>)"},
    {"SceneMaterialMapEntry", make<SceneMaterialMapEntry>(), "sceneMaterialMapEntry", true, Kind::Struct,
     "sceneMaterialName= uvSetMaterialMapList?",
     R"(<sceneMaterialMapEntry><sceneMaterialName v=""/></sceneMaterialMapEntry>)"},
    {"UVSetMaterialMap", make<UVSetMaterialMap>(), "uvSetMaterialMap", true, Kind::Struct,
     "entries? optionsByGraph?", "<uvSetMaterialMap/>"},
    {"UVSetMaterialMapEntry", make<UVSetMaterialMapEntry>(), "uvSetMaterialMapEntry", true, Kind::Struct,
     "uvTiles?= material",
     R"(<uvSetMaterialMapEntry><material><mvxGraphUrl v=""/></material></uvSetMaterialMapEntry>)"},
    {"Material", make<Material>(), "material", false, Kind::Struct, "mvxGraphUrl@2=",
     R"(<material><mvxGraphUrl v=""/></material>)"},
    {"OptionsByUrlMapEntry", make<OptionsByUrlMapEntry>(), "optionsByUrlMapEntry", false, Kind::Struct,
     "url@2= tree?", R"(<optionsByUrlMapEntry><url v=""/></optionsByUrlMapEntry>)"},
    {"SceneMaterialMap", make<SceneMaterialMap>(), "sceneMaterialMap", true, Kind::List, "",
     "<sceneMaterialMap/>"},
    {"UVSetMaterialMapList", make<UVSetMaterialMapList>(), "uvSetMaterialMapList", true, Kind::List, "",
     "<uvSetMaterialMapList/>"},
    {"OptionsByUrlMap", make<OptionsByUrlMap>(), "optionsByUrlMap", false, Kind::List, "", "<optionsByUrlMap/>"},

    // Graph-internal records.
    {"Connection", make<Connection>(), "connection", false, Kind::Struct,
     "identifier= connRef?=0 connRefOutput?=0 displayType?=0",
     R"(<connection><identifier v=""/></connection>)"},
    {"ConnectionList", make<ConnectionList>(), "connections", true, Kind::List, "", "<connections/>"},
    {"GUILayout", make<GUILayout>(), "GUILayout", true, Kind::Struct,
     "gpos?=0 0 0 docked?=0 dockDistance?=0 0 size?=0 0", "<GUILayout/>"},
    {"GUIObject", make<GUIObject>(), "GUIObject", true, Kind::Struct,
     "type= options? GUIDependency?= GUILayout? GUIName= uid=0 title?= frameColor?=0 0 0 0 isTitleVisible?=0 "
     "isFrameVisible?=0 descriptionMarkupType?=",
     R"(<GUIObject><type v=""/><GUIName v=""/><uid v="0"/></GUIObject>)"},
    {"SpotColorInfo", make<SpotColorInfo>(), "spotColorInfo", true, Kind::Struct,
     "spotColorBookId=0 spotColorId=",
     R"(<spotColorInfo><spotColorBookId v="0"/><spotColorId v=""/></spotColorInfo>)"},
    {"Parameter", make<Parameter>(), "parameter", false, Kind::Struct,
     "name= relativeTo?=4294967295 paramValue spotColorInfo?",
     R"(<parameter><name v=""/><paramValue/></parameter>)"},
    {"FuncData", make<FuncData>(), "funcData", false, Kind::Struct, "name= constantValue",
     R"(<funcData><name v=""/><constantValue/></funcData>)"},
    {"FuncNode", make<FuncNode>(), "paramNode", false, Kind::Struct,
     "uid=0 userId?= connections? GUILayout? function= type=0 funcDatas? disabled?=0",
     R"(<paramNode><uid v="0"/><function v=""/><type v="0"/></paramNode>)"},
    {"FuncNodeList", make<FuncNodeList>(), "paramNodes", false, Kind::List, "", "<paramNodes/>"},
    {"FuncGraph", make<FuncGraph>(), "dynamicValue", false, Kind::Struct,
     "rootnode?=0 paramNodes GUIObjects? options?", R"(<dynamicValue><paramNodes/></dynamicValue>)"},
    {"DefaultValue", make<DefaultValue>(), "defaultValue", true, Kind::Union, "", "<defaultValue/>"},
    {"ParamValue", make<ParamValue>(), "paramValue", false, Kind::Union, "", "<paramValue/>"},
    {"ConstantValueString", make<ConstantValueString>(), "constantValueString", false, Kind::Attribute, "",
     R"(<constantValueString v=""/>)"},
    {"ConstantValueBool", make<ConstantValueBool>(), "constantValueBool", false, Kind::Attribute, "",
     R"(<constantValueBool v="0"/>)"},
    {"ConstantValueInt32", make<ConstantValueInt32>(), "constantValueInt32", false, Kind::Attribute, "",
     R"(<constantValueInt32 v="0"/>)"},
    {"ConstantValueFloat", make<ConstantValueFloat>(), "constantValueFloat", false, Kind::Attribute, "",
     R"(<constantValueFloat v="0"/>)"},
    {"ConstantValueFloat1", make<ConstantValueFloat1>(), "constantValueFloat1", false, Kind::Attribute, "",
     R"(<constantValueFloat1 v="0"/>)"},
    {"ConstantValueFloat2", make<ConstantValueFloat2>(), "constantValueFloat2", false, Kind::Attribute, "",
     R"(<constantValueFloat2 v="0 0"/>)"},
    {"ConstantValueFloat3", make<ConstantValueFloat3>(), "constantValueFloat3", false, Kind::Attribute, "",
     R"(<constantValueFloat3 v="0 0 0"/>)"},
    {"ConstantValueFloat4", make<ConstantValueFloat4>(), "constantValueFloat4", false, Kind::Attribute, "",
     R"(<constantValueFloat4 v="0 0 0 0"/>)"},
    {"ConstantValueInt1", make<ConstantValueInt1>(), "constantValueInt1", false, Kind::Attribute, "",
     R"(<constantValueInt1 v="0"/>)"},
    {"ConstantValueInt2", make<ConstantValueInt2>(), "constantValueInt2", false, Kind::Attribute, "",
     R"(<constantValueInt2 v="0 0"/>)"},
    {"ConstantValueInt3", make<ConstantValueInt3>(), "constantValueInt3", false, Kind::Attribute, "",
     R"(<constantValueInt3 v="0 0 0"/>)"},
    {"ConstantValueInt4", make<ConstantValueInt4>(), "constantValueInt4", false, Kind::Attribute, "",
     R"(<constantValueInt4 v="0 0 0 0"/>)"},
};

// One expected child, parsed from a token of the children text. The initial values describe a bare
// name such as "content": required, mask 0 and not a value.
struct ChildSpec
{
    // What is left of the token once the default, the mask and the "?" have been cut off.
    QString name;
    bool optional = false;
    int mask = 0;
    // Set by the presence of "=", even with nothing after it. This is what separates
    // "identifier=", a value whose default is empty, from "content", which is a nested element.
    bool isValue = false;
    // Empty for a nested element as well as for a value with an empty default, so it has a meaning
    // only together with isValue.
    QString defaultText;
};

/// Tokens are separated by blanks, except inside the default text of a
/// vector ("physicalSize?=0 0 0"): a token without a name marker that
/// consists of digits continues the previous default.
QList<ChildSpec> parseChildren(const QString& spec)
{
    QList<ChildSpec> children;
    // Skipping empty parts matters for the rows with an empty children text: they must give an
    // empty list, not one child without a name.
    for (const QString& token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool number = false;
        // Only the success flag is of interest; the converted number is dropped.
        token.toDouble(&number);
        // A number joins the previous child only if that child is a value whose default has
        // already begun. After "name=" with an empty default, a lone number would instead start a
        // new child with the number as its name. The isEmpty test must come before the calls to
        // last(), which need a non-empty list.
        if (number && !children.isEmpty() && children.last().isValue && !children.last().defaultText.isEmpty()
            && !token.contains(QLatin1Char('='))) {
            // Puts back the blank that split removed. For "physicalSize?=0 0 0" the default grows
            // from "0" to "0 0" and then "0 0 0", the form that toString is compared with.
            children.last().defaultText += QLatin1Char(' ') + token;
            continue;
        }
        ChildSpec child;
        QString head = token;
        // The default is cut off first, so that the marks "@" and "?" are looked for in the name
        // part alone.
        const qsizetype equals = token.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            child.isValue = true;
            // For "identifier=" the sign is at index 10 and mid(11) starts at the end of the
            // token, which gives an empty default.
            child.defaultText = token.mid(equals + 1);
            head = token.left(equals);
        }
        // The mask goes before the "?" is tested, so a token that has both must be written as
        // name, "?", "@mask". For "filename@1=" the head is "filename@1", the "@" is at index 8,
        // the mask becomes 1 and the head becomes "filename".
        const qsizetype at = head.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            child.mask = head.mid(at + 1).toInt();
            head = head.left(at);
        }
        // With default and mask gone, the mark can only be the last character. "uid?=0" arrives
        // here as "uid?" and ends as the optional child "uid" with default "0".
        if (head.endsWith(QLatin1Char('?'))) {
            child.optional = true;
            head.chop(1);
        }
        child.name = head;
        // The order of the tokens is kept, because the tests match children with specs by
        // position.
        children.append(child);
    }
    return children;
}

// Holds no state of its own. Each test builds a fresh object from the row it gets through
// GetParam, so the cases do not affect one another.
class ClassTable : public testing::TestWithParam<ClassCase>
{
};

// Checks one class in three steps: its own record and state, then its children one by one against
// the parsed spec, and last the XML it writes, which Struct classes must also be able to read
// back.
TEST_P(ClassTable, RecordChildrenAndDefaultXml)
{
    const ClassCase& entry = GetParam();
    std::unique_ptr<BaseObject> object(entry.make());

    const Ptv::Data::XmlName& record = object->xmlName();
    EXPECT_EQ(record.name, QString::fromUtf8(entry.element));
    EXPECT_EQ(record.optional, entry.optional);
    // The class's own record carries no mask in any row; masks belong to members, such as
    // "filename@1" or "url@2".
    EXPECT_EQ(record.converterMask, 0);
    EXPECT_EQ(object->kind(), entry.kind);
    // A class other than PackagesList must not report itself as a root. For the PackagesList row
    // the second operand is false, so that row passes with either answer.
    EXPECT_FALSE(object->isRoot() && QLatin1String(entry.className) != QLatin1String("PackagesList"));
    EXPECT_FALSE(object->isDefined()) << "a default object holds nothing worth writing";

    const QList<ChildSpec> expected = parseChildren(QString::fromUtf8(entry.children));
    // Borrowed pointers into the object, valid as long as it lives; nothing here deletes them.
    QList<BaseObject*> children;
    object->forEachChild([&children](BaseObject* child) {
        children.append(child);
        // False tells the visit to go on, so all children are collected.
        return false;
    });
    // Has to be fatal, since the loop below uses one index for both lists.
    ASSERT_EQ(children.size(), expected.size());
    for (qsizetype i = 0; i < children.size(); ++i) {
        // Adds the member name to any failure in this pass, as the checks below would otherwise
        // show only values.
        SCOPED_TRACE(expected[i].name.toStdString());
        const BaseObject* child = children[i];
        EXPECT_EQ(child->xmlName().name, expected[i].name);
        EXPECT_EQ(child->xmlName().optional, expected[i].optional);
        EXPECT_EQ(child->xmlName().converterMask, expected[i].mask);
        // A new object must already have linked its children to itself, before anything is read or
        // assigned.
        EXPECT_EQ(child->parent(), object.get());
        // Ties the "=" mark of the spec to the real nature of the child, for nested elements as
        // well as for values.
        EXPECT_EQ(child->isAttribute(), expected[i].isValue);
        if (expected[i].isValue) {
            const auto* value = static_cast<const Ptv::Data::AttributeBase*>(child);
            EXPECT_EQ(QString::fromStdString(value->toString()), expected[i].defaultText);
            // Holding a default is not the same as being set. GraphOutput's channels has the
            // default 1, yet it counts as undefined and therefore does not appear in that row's
            // XML.
            EXPECT_FALSE(value->isDefined());
        }
    }

    const QString written = ContentTest::writeXml(*object);
    // Compares the whole text, so the order of the elements and the form of empty ones such as
    // "<root/>" count too.
    EXPECT_EQ(written, QString::fromUtf8(entry.defaultXml));

    // What a default object writes reads back into an equal object.
    if (entry.kind == Kind::Struct) {
        // A second fresh object of the same class, so that what it writes afterwards comes from
        // its defaults and the text just read.
        std::unique_ptr<BaseObject> copy(entry.make());
        QString error;
        // Zero means success. A failed read ends the test here with the reader's message, as
        // comparing the copy would add nothing.
        ASSERT_EQ(ContentTest::readXml(written, *copy, &error), 0) << error.toStdString();
        // Equality is judged by writing the copy again, so it covers what appears in the XML and
        // nothing beyond that.
        EXPECT_EQ(ContentTest::writeXml(*copy), written);
    }
}

// Checks the other half of the visitor contract: a callback that returns true ends the visit at
// once, whichever child it happens on.
TEST_P(ClassTable, VisitStopsAtTheFirstTrue)
{
    const ClassCase& entry = GetParam();
    std::unique_ptr<BaseObject> object(entry.make());
    const QList<ChildSpec> expected = parseChildren(QString::fromUtf8(entry.children));
    // Tries each child as the stopping point. Rows with an empty children text have nothing to
    // stop at, so the loop body does not run for them.
    for (qsizetype stopAt = 0; stopAt < expected.size(); ++stopAt) {
        qsizetype seen = 0;
        // The old count is compared before it is raised, which makes it the index of the current
        // child. With stopAt 2 the callback returns false, false, true and seen ends at 3; a visit
        // that ignored the true would go on counting.
        object->forEachChild([&](BaseObject*) { return seen++ == stopAt; });
        EXPECT_EQ(seen, stopAt + 1);
    }
}

// The last argument names each case after its class instead of a running number, so a single class
// can be selected with a test filter.
INSTANTIATE_TEST_SUITE_P(Content, ClassTable, testing::ValuesIn(classCases),
                         [](const testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.className); });

// Gathers an object and everything below it, parents before their children. The list borrows the
// pointers, so the top object must outlive it.
void collect(BaseObject* object, QList<BaseObject*>& all)
{
    all.append(object);
    object->forEachChild([&all](BaseObject* child) {
        // The recursion ends at objects whose visit yields no child. The result of the nested
        // visit does not matter here, because the callback goes on in any case.
        collect(child, all);
        return false;
    });
}

/// The hand-built package of the round-trip tests uses every class of the
/// table (but the packages-list root) and defines every member of every
/// class in at least one object, so writing and reading it exercises the
/// whole format.
TEST(ClassTableCoverage, FullPackageDefinesEveryMemberOfEveryClass)
{
    // Owns the whole tree; the pointers collected from it stay valid until the end of the test.
    const auto package = ContentTest::buildFullPackage();
    QList<BaseObject*> all;
    collect(package.get(), all);
    for (const ClassCase& entry : classCases) {
        const QLatin1String name(entry.className);
        if (name == QLatin1String("PackagesList") || name == QLatin1String("PackagesListContent"))
            continue;
        SCOPED_TRACE(entry.className);
        const QList<ChildSpec> expected = parseChildren(QString::fromUtf8(entry.children));
        // One flag per member, shared by all objects of the class. One object may set some members
        // and another the rest; together they have to cover the list.
        QList<bool> defined(expected.size(), false);
        // Needed because rows without children have no flags to check and would otherwise pass
        // even if the class did not occur in the package.
        bool found = false;
        // as_const keeps the loop from detaching the Qt list, which a range-based for over a
        // non-const container may do.
        for (BaseObject* object : std::as_const(all)) {
            if (!entry.make.isA(object))
                continue;
            found = true;
            // Restarts for each object, since the position within the visit is what links a child
            // to its entry in the spec.
            qsizetype index = 0;
            object->forEachChild([&](BaseObject* child) {
                // A visit can yield more children than the spec names. A filled list is the plain
                // case: its spec is empty, so its elements are passed over here and only its
                // presence is noted. An object of a derived class may also bring further members.
                if (index < defined.size() && child->isDefined())
                    defined[index] = true;
                // Counts undefined children too; otherwise the later ones would be matched with
                // the wrong members.
                ++index;
                return false;
            });
        }
        // Not fatal, so one run reports all classes and members that the package lacks.
        EXPECT_TRUE(found);
        for (qsizetype i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(defined[i]) << "member never set: " << expected[i].name.toStdString();
    }
}

} // namespace
