#pragma once

#include <string>
#include <string_view>

namespace Zel::MDLData {

/// The names of MDL annotations in their three forms, and the few other
/// name constants of the MDL layer. Every text is made once, on first use,
/// and lives until the process exits.
///
/// - Database names ("mdl::anno::author(string)") are what MDL annotations
///   store in "mdl_path" and what the renderer database knows.
/// - Signatures ("::anno::author(string)") are what the annotation blocks
///   of definitions, parameters and instances are read by.
/// - Short keys ("author") are what the module layer asks for; `databaseName`
///   and `keyOf` translate between keys and stored names.
class MDLAnnotationNames
{
public:
    struct DatabaseNames
    {
        std::string author;
        std::string contributor;
        std::string copyrightNotice;
        std::string description;
        std::string displayName;
        /// Every overload of the hard range: compare as a prefix.
        std::string hardRange;
        std::string hidden;
        std::string inGroup;
        std::string keyWords;
        /// Every overload of the soft range: compare as a prefix.
        std::string softRange;
        std::string usage;
        std::string samplerUsage;
        std::string gammaType;
        std::string visibleByDefault;
        /// The MDL material definition that new material graphs instantiate.
        std::string material;
    };

    struct Signatures
    {
        std::string samplerUsage;
        std::string author;
        std::string contributor;
        std::string copyrightNotice;
        std::string created;
        std::string description;
        std::string displayName;
        std::string enableIf;
        std::string hardRange;
        /// `hardRange` followed by "(": matches each of its overloads.
        std::string hardRangePrefix;
        std::string hidden;
        std::string inGroup;
        std::string inGroupPrefix;
        std::string keyWords;
        std::string modified;
        std::string softRange;
        std::string softRangePrefix;
        std::string thumbnail;
        std::string uiOrder;
        std::string unused;
        std::string unusedWithReason;
        std::string usage;
        std::string version;
    };

    struct Keys
    {
        std::string author;
        std::string contributor;
        std::string copyrightNotice;
        std::string description;
        std::string displayName;
        std::string gammaType;
        std::string hardRange;
        std::string hidden;
        std::string inGroup;
        std::string keyWords;
        std::string softRange;
        std::string samplerUsage;
        std::string visibleByDefault;
        std::string visibleIf;
    };

    static const DatabaseNames& database();
    static const Signatures& signatures();
    static const Keys& keys();

    /// The name an annotation of the short key is stored under: the database
    /// name of the key's row ("mdl::anno::hard_range" and "mdl::anno::soft_range"
    /// without signature, to be completed by the range's type); "visible_if"
    /// is stored under its key. Empty for a key of no row.
    static const std::string& databaseName(std::string_view key);
    /// The short key of a stored annotation name, which is taken in database
    /// form whatever its prefix: the row whose database name equals it; for
    /// the ranges every overload of "mdl::anno::hard_range" or "soft_range";
    /// "visible_if" stays itself. Empty when no row has the name.
    static const std::string& keyOf(std::string_view storedName);
    /// Whether the stored name is a range annotation, any overload; when it
    /// is, `isSoftRange` (when given) tells the soft from the hard one.
    static bool isRange(std::string_view storedName, bool* isSoftRange = nullptr);

    /// Log category of the MDL graph instance node controller.
    static const std::string& logCategoryMDL();
    /// Log category of the MDL data component's and the module layer's
    /// object-URL resolution.
    static const std::string& logCategoryMDLData();
    /// Prefix of the internal property names of compositing-graph instances.
    static const std::string& internalPrefix();
    /// Name of the module layer's range-check error provider.
    static const std::string& rangeErrorProviderName();
};

} // namespace Zel::MDLData
