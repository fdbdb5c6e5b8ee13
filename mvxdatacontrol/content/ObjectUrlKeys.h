#pragma once

#include <QString>

/// Query keys and object kinds that object URLs of the package content
/// model carry besides "dependency".
namespace Ptv::MVXDataControl::ObjectUrlKeys {

inline const QString typeParam = QStringLiteral("typeParam");
inline const QString compNodeUidParam = QStringLiteral("compNodeUidParam");
inline const QString compOutputUidParam = QStringLiteral("compOutputUidParam");
inline const QString graphOutputUidParam = QStringLiteral("graphOutputUidParam");
inline const QString funcNodeUidParam = QStringLiteral("funcNodeUidParam");
inline const QString nodeUidParam = QStringLiteral("nodeUidParam");
inline const QString paramGraphDataUidParam = QStringLiteral("paramGraphDataUidParam");
inline const QString parameterNameParam = QStringLiteral("parameterNameParam");
inline const QString guiObjectUidParam = QStringLiteral("GuiObjectUidParam");
inline const QString uvSetMaterialMapIndexParam = QStringLiteral("UVSetMaterialMapIndexParam");
inline const QString sceneMaterialMapNameType = QStringLiteral("SceneMaterialMapNameType");

// Values of "typeParam".
inline const QString compNodeType = QStringLiteral("CompNodeType");
inline const QString compOutputType = QStringLiteral("CompOutputType");
inline const QString graphOutputType = QStringLiteral("GraphOutputType");
inline const QString dynamicParamNodeType = QStringLiteral("DynamicParamNodeType");
inline const QString funcNodeType = QStringLiteral("FuncNodeType");
inline const QString paramNodeType = QStringLiteral("ParamNodeType");
inline const QString guiObjectType = QStringLiteral("GUIObjectType");
inline const QString uvSetMaterialMapType = QStringLiteral("UVSetMaterialMapType");

} // namespace Ptv::MVXDataControl::ObjectUrlKeys
