/*
 * Supplies fixed strings and two lookup tables that turn an old baking property id into its new
 * one and a structure node kind into its output identifiers. Each table is written as a plain
 * array, turned into a map by a lambda on the first call and kept in a function-local static.
 * Later calls return a reference to that same map, so there is no set-up call to make and no order
 * to keep between the functions. Lookups in both maps are case-sensitive and need the whole key.
 */
#include "mvxdatacontrol/updaters/FormatUpdaterTables.h"

#include <utility>

namespace Ptv::MVXDataControl {

// The string is returned by value, so a caller may keep or change its copy without touching what
// the next caller gets.
QString FormatUpdaterTables::mdlLogCategory()
{
    return QStringLiteral("mvxupdater/MDL");
}

// Shares the part before the slash with the MDL category, so a filter on "mvxupdater/" covers
// both, while the full text tells them apart.
QString FormatUpdaterTables::arrayConstantLogCategory()
{
    return QStringLiteral("mvxupdater/201904");
}

// Ends right after "Node" with no separator, so a plain prefix test with it also accepts paths
// where more letters follow directly. Code that cuts the prefix off is left with whatever comes
// next, a separator included.
QString FormatUpdaterTables::structureNodePrefix()
{
    return QStringLiteral("structure::Structure::Node");
}

// The returned reference stays valid until the static is destroyed at program exit, so callers can
// hold it without copying the map. An id that is missing from the map has no rename here, so a
// caller has to tell a missing key from a found one.
const QMap<QString, QString>& FormatUpdaterTables::bakingPropertyRenames()
{
    // The language guarantees that a static local is initialised once even when several threads
    // make the first call together; the others wait until the lambda has returned. The map is
    // const from then on, which is what makes reading it without a lock possible.
    static const QMap<QString, QString> table = [] {
        // Old ids stand on the left, new ids on the right. No new id is also an old one, so
        // renaming an already renamed property finds nothing and changes nothing; keep this when
        // adding pairs. Ids are matched whole, which is why "FilterMethod" and
        // "FilterMethodSecondary" need separate entries: they go to "Detail.FilterMethod" and
        // "Detail.SecondaryCommon.FilterMethodSecondary".
        static const std::pair<const char*, const char*> pairs[] = {
            {"AbstractMapBaker.OutputSize", "Common.OutputSize"},
            {"AbstractMapBaker.UVSet", "Common.UVSet"},
            {"AbstractMapBaker.DilationWidth", "Common.DilationWidth"},
            {"AbstractMapBaker.ApplyDiffusion", "Common.ApplyDiffusion"},
            {"FilterMethod", "Detail.FilterMethod"},
            {"IgnoreBackface", "Detail.IgnoreBackface"},
            {"InvertSkewCorrection", "Detail.InvertSkewCorrection"},
            {"UseLowPolyAsHighPoly", "Detail.LowAsHigh"},
            {"MaxDepth", "Detail.MaxDepth"},
            {"MaxHeight", "Detail.MaxHeight"},
            {"RelativeScale", "Detail.RelativeScale"},
            {"SkewCorrection", "Detail.SkewCorrection"},
            {"SkewMap", "Detail.SkewMap"},
            {"SmoothNormals", "Detail.SmoothNormals"},
            {"SubSampling", "Detail.SubSampling"},
            {"UseCage", "Detail.UseCage"},
            {"NormalWP", "Additional.NormalWorldSpace"},
            {"ResultType", "Detail.NormalCommon.ResultType"},
            {"Distribution", "Detail.SecondaryCommon.Distribution"},
            {"FilterMethodSecondary", "Detail.SecondaryCommon.FilterMethodSecondary"},
            {"IgnoreBackfaceSecondary", "Detail.SecondaryCommon.IgnoreBackfaceSecondary"},
            {"MaxDistance", "Detail.SecondaryCommon.MaxDistance"},
            {"MaxDistanceRelativeScale", "Detail.SecondaryCommon.MaxDistanceRelativeScale"},
            {"MinDistance", "Detail.SecondaryCommon.MinDistance"},
            {"NbSecondary", "Detail.SecondaryCommon.NbSecondary"},
            {"Spread", "Detail.SecondaryCommon.Spread"},
            {"Axis", "Position.Axis"},
            {"Mode", "Position.Mode"},
            {"Normalization", "Position.Normalization"},
            {"NormalizationScale", "Position.NormalizationScale"},
            {"SeAOMapBaker.DistanceFade", "SeAO.DistanceFade"},
            {"SeAOMapBaker.ErrorBias", "SeAO.ErrorBias"},
            {"SeAOMapBaker.InvertNormals", "SeAO.InvertNormals"},
            {"SeAOMapBaker.Quality", "SeAO.Quality"},
            {"SeAOMapBaker.UseNeighbors", "SeAO.UseNeighbors"},
            {"Attenuation", "Detail.AO.Attenuation"},
            {"CurvatureMapBaker.CurvMult", "Curvature.CurvMult"},
            {"CurvatureMapBaker.EnableSeams", "Curvature.EnableSeams"},
            {"CurvatureMapBaker.PerVertex", "Curvature.PerVertex"},
            {"CurvatureMapBaker.SeamsPower", "Curvature.SeamsPower"},
            {"Intensity", "Detail.Curvature.Intensity"},
            {"SoftSaturate", "Detail.Curvature.SoftSaturate"},
            {"ColorSource", "Detail.Color.ColorSource"},
            {"ColorGenerator", "Detail.Color.ColorGenerator"},
            {"BakeType", "NWS.BakeType"},
            {"FilteringMode", "Detail.Texture.FilteringMode"},
            {"HighPolyUVSet", "Detail.Texture.HighPolyUVSet"},
            {"TextureFileName", "Detail.Texture.TextureFileName"},
            {"VectorialMeshConverter.ColorMode", "UV2Svg.ColorMode"},
            {"VectorialMeshConverter.Padding", "UV2Svg.Padding"},
            {"ConstDirection", "WorldDirection.ConstDirection"},
            {"DirectionMap", "WorldDirection.DirectionMap"},
            {"WorldDirectionX", "WorldDirection.X"},
            {"WorldDirectionY", "WorldDirection.Y"},
            {"WorldDirectionZ", "WorldDirection.Z"},
        };
        // The map sorts by key, so iterating over it gives the old ids in string order and not in
        // the order of the array.
        QMap<QString, QString> map;
        for (const auto& [from, to] : pairs) {
            const QString key = QString::fromLatin1(from);
            // QMap::insert overwrites an existing key, so without this test the last of two pairs
            // with the same old id would win. With it the first one does, and a later duplicate is
            // dropped silently.
            if (!map.contains(key))
                map.insert(key, QString::fromLatin1(to));
        }
        return map;
    }();
    return table;
}

// The list for a kind keeps the order written in the table, for example "pointMin" before
// "pointMax" for "BoundingBox". A kind that is not in the map is unknown here, which differs from
// a kind with the single output "Output".
const QMap<QString, QStringList>& FormatUpdaterTables::structureNodeOutputs()
{
    // Built on the first call, under the same once-only guarantee as the rename table. The arrays
    // inside the lambda are needed only while the map is being filled.
    static const QMap<QString, QStringList> table = [] {
        // This array decides which kinds get an entry at all. A new kind has to be added here even
        // when its outputs are special, because a name that stands only in the exceptions below is
        // never looked at. A kind with just "Output" needs no more than its name here.
        static const char* const kinds[] = {"AssetLoader",
                                            "BasisFromObjectSide",
                                            "Bend",
                                            "Bool",
                                            "BoolToInt",
                                            "BoundingBox",
                                            "Collection5",
                                            "CollisionPruning",
                                            "CurveBoolean",
                                            "CurveExtrude",
                                            "CurveOrient",
                                            "CurvePrimitive",
                                            "CurveSplit",
                                            "CurveSweep",
                                            "Decimate",
                                            "DotProduct",
                                            "EditPolySubdPropertiesID",
                                            "ExpandInstances",
                                            "ExtractCurveFromSubd",
                                            "Filter",
                                            "Float",
                                            "FloatBinaryOperation",
                                            "FloatCompare",
                                            "FloatRandom",
                                            "FloatToInt",
                                            "FloatToVector2",
                                            "FloatToVector3",
                                            "FloatUnaryOperation",
                                            "GeometryBaking",
                                            "GeometrySampler",
                                            "IfElse_SceneTreeData",
                                            "IfElse_Vector2f",
                                            "IfElse_Vector3f",
                                            "IfElse_float",
                                            "IfElse_int",
                                            "IfElse_string",
                                            "Instantiate",
                                            "Int",
                                            "IntCompare",
                                            "IntRandom",
                                            "IntToBool",
                                            "IntToFloat",
                                            "Jitter",
                                            "LogicalOperator",
                                            "MatchObject",
                                            "Matrix",
                                            "Merge5",
                                            "MeshCleanup",
                                            "Mirror",
                                            "Modulo",
                                            "PBTransform",
                                            "PatchIsoCurve",
                                            "Pattern2D",
                                            "PatternSweep",
                                            "PhysicsDrop",
                                            "PointCloudToWeightMap",
                                            "Primitive",
                                            "PutOn",
                                            "Rename",
                                            "ScatterOnCurves",
                                            "ScatterOnSubd",
                                            "ScatterOnSubdTopolCaractPlaces",
                                            "SceneTree",
                                            "SetMaterial",
                                            "SubdBox",
                                            "SubdPlane",
                                            "Subdivide",
                                            "Switch5",
                                            "TagMaterial",
                                            "Taper",
                                            "Transfer",
                                            "Transform",
                                            "Twist",
                                            "UVJitter",
                                            "UVProject",
                                            "UVStretch",
                                            "UVTransform",
                                            "Vector2",
                                            "Vector2ToFloat",
                                            "Vector3",
                                            "Vector3BinaryOperation",
                                            "Vector3Length",
                                            "Vector3Lerp",
                                            "Vector3Normalize",
                                            "Vector3ToFloat",
                                            "WarpAlongEdges",
                                            "WrapFaces"};
        // Outputs other than the single "Output", and the kinds that have
        // them.
        const std::pair<QStringList, QStringList> exceptions[] = {
            {{"output"},
             {"Bool", "BoolToInt", "ExpandInstances", "Float", "FloatRandom", "FloatToInt", "FloatUnaryOperation",
              "Int", "IntRandom", "IntToBool", "IntToFloat", "Vector2", "Vector3", "Vector3Normalize"}},
            {{"out"},
             {"DotProduct", "FloatBinaryOperation", "FloatCompare", "IntCompare", "LogicalOperator",
              "Vector3BinaryOperation", "Vector3Lerp"}},
            {{"result"},
             {"IfElse_SceneTreeData", "IfElse_Vector2f", "IfElse_Vector3f", "IfElse_float", "IfElse_int",
              "IfElse_string"}},
            {{"vector"}, {"FloatToVector2", "FloatToVector3"}},
            {{"modulo"}, {"Modulo"}},
            {{"length"}, {"Vector3Length"}},
            {{"pointMin", "pointMax"}, {"BoundingBox"}},
            {{"Kept", "Pruned"}, {"CollisionPruning"}},
            {{"curves", "corners"}, {"CurveSplit"}},
            {{"kept", "filtered"}, {"Filter"}},
            {{"dynamicOutput", "passiveOutput"}, {"PBTransform"}},
            {{"x", "y"}, {"Vector2ToFloat"}},
            {{"x", "y", "z"}, {"Vector3ToFloat"}},
        };
        QMap<QString, QStringList> map;
        // Example: "Bend" is in no exception list and keeps "Output"; "Filter" starts with
        // "Output" too, then has it replaced by "kept" and "filtered".
        for (const char* kind : kinds) {
            const QString key = QString::fromLatin1(kind);
            // The default has to be set afresh for each kind, or the outputs of one exception
            // would carry over to the kinds after it.
            QStringList outputs {QStringLiteral("Output")};
            // Identifiers differ in case between kinds, such as "Output" and "output" or "Kept"
            // and "kept", so they must be copied exactly as written in the exceptions.
            for (const auto& [identifiers, listed] : exceptions) {
                // The match replaces the default list instead of adding to it, so "Vector2ToFloat"
                // ends with "x" and "y" and no "Output". The loop runs on after a match, so a kind
                // put in two exception rows would take the later one; at present each kind stands
                // in one row at most.
                if (listed.contains(key))
                    outputs = identifiers;
            }
            // A repeated kind would be given the same outputs again, since they depend on the name
            // alone, so skipping it loses nothing.
            if (!map.contains(key))
                map.insert(key, outputs);
        }
        return map;
    }();
    return table;
}

} // namespace Ptv::MVXDataControl
