/*
 * Holds the annotation names as function-local statics and translates between short keys and
 * stored names. Each accessor builds its texts on the first call and returns a reference that
 * stays valid until the statics are destroyed at exit. A table of pointers joins the keys to the
 * database names; databaseName searches it by key and keyOf by stored name, once isRange has dealt
 * with the range overloads. A search that finds nothing returns a shared empty string.
 */
#include "mdldata/MDLAnnotationNames.h"

#include "iray/types/MDLNames.h"

#include <array>
#include <utility>

namespace Zel::MDLData {

namespace {

std::string databaseForm(const char* name)
{
    return Ptv::IRay::toMDLDatabaseName(name);
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

/// One row of the key table: a short key and the name it is stored under.
using KeyRow = std::pair<const std::string*, const std::string*>;

// The rows point into the statics of keys() and database(), which the initializer calls first, so
// the strings exist before their addresses are taken. The usage and material names have no row, so
// keyOf returns an empty text for them. "visible_if" points to its key on both sides.
const std::array<KeyRow, 14>& keyRows()
{
    static const std::array<KeyRow, 14> rows = [] {
        const auto& k = MDLAnnotationNames::keys();
        const auto& d = MDLAnnotationNames::database();
        return std::array<KeyRow, 14>{{
            {&k.author, &d.author},
            {&k.contributor, &d.contributor},
            {&k.copyrightNotice, &d.copyrightNotice},
            {&k.description, &d.description},
            {&k.displayName, &d.displayName},
            {&k.gammaType, &d.gammaType},
            {&k.hardRange, &d.hardRange},
            {&k.hidden, &d.hidden},
            {&k.inGroup, &d.inGroup},
            {&k.keyWords, &d.keyWords},
            {&k.softRange, &d.softRange},
            {&k.samplerUsage, &d.samplerUsage},
            {&k.visibleByDefault, &d.visibleByDefault},
            {&k.visibleIf, &k.visibleIf},
        }};
    }();
    return rows;
}

// The lookups return references, so a miss needs a string that outlives the call. Callers
// recognise it by its being empty.
const std::string& noName()
{
    static const std::string empty;
    return empty;
}

/// Whether the name is the range or one of its overloads: the name itself or
/// the name followed by "(".
bool isRangeName(std::string_view name, const std::string& range)
{
    // "mdl::anno::hard_range(float,float)" matches and "mdl::anno::hard_ranges" does not. The
    // length comparison comes before the character is read, so the index never passes the end of
    // the name.
    return startsWith(name, range) && (name.size() == range.size() || name[range.size()] == '(');
}

} // namespace

const MDLAnnotationNames::DatabaseNames& MDLAnnotationNames::database()
{
    // Filled by position: the texts must stand in the order in which DatabaseNames declares its
    // members, or names end up silently in the wrong ones. The two ranges carry no parameter list,
    // which isRangeName depends on.
    static const DatabaseNames names{
        databaseForm("mdl::anno::author(string)"),
        databaseForm("mdl::anno::contributor(string)"),
        databaseForm("mdl::anno::copyright_notice(string)"),
        databaseForm("mdl::anno::description(string)"),
        databaseForm("mdl::anno::display_name(string)"),
        databaseForm("mdl::anno::hard_range"),
        databaseForm("mdl::anno::hidden()"),
        databaseForm("mdl::anno::in_group(string,string,string)"),
        databaseForm("mdl::anno::key_words(string[])"),
        databaseForm("mdl::anno::soft_range"),
        databaseForm("mdl::anno::usage(string)"),
        databaseForm("ptv::base::annotations::sampler_usage(string,string)"),
        databaseForm("ptv::base::annotations::gamma_type(mdl::tex::gamma_mode)"),
        databaseForm("ptv::base::annotations::visible_by_default(bool)"),
        databaseForm("mdl::material(bool,material_surface,material_surface,color,material_volume,material_geometry,"
                     "hair_bsdf)"),
    };
    return names;
}

const MDLAnnotationNames::Signatures& MDLAnnotationNames::signatures()
{
    static const Signatures names = [] {
        namespace Known = Ptv::IRay::AnnotationSignatures;
        Signatures s;
        s.samplerUsage = Known::samplerUsage;
        s.author = Known::author;
        s.contributor = Known::contributor;
        s.copyrightNotice = Known::copyrightNotice;
        s.created = Known::created;
        s.description = Known::description;
        s.displayName = Known::displayName;
        s.enableIf = Known::enableIf;
        s.hardRange = Known::hardRange;
        // Built from the member assigned just above, so that assignment must come first. The same
        // goes for the other two prefixes.
        s.hardRangePrefix = s.hardRange + "(";
        s.hidden = Known::hidden;
        s.inGroup = Known::inGroup;
        s.inGroupPrefix = s.inGroup + "(";
        s.keyWords = Known::keyWords;
        s.modified = Known::modified;
        s.softRange = Known::softRange;
        s.softRangePrefix = s.softRange + "(";
        s.thumbnail = Known::thumbnail;
        s.uiOrder = Known::uiOrder;
        s.unused = Known::unused;
        s.unusedWithReason = Known::unusedWithReason;
        s.usage = Known::usage;
        s.version = Known::version;
        return s;
    }();
    return names;
}

const MDLAnnotationNames::Keys& MDLAnnotationNames::keys()
{
    // Also filled by position, in the order of the members of Keys. That order is not strictly
    // alphabetical: soft_range comes before sampler_usage.
    static const Keys names{
        "author",       "contributor", "copyright_notice", "description", "display_name",
        "gamma_type",   "hard_range",  "hidden",           "in_group",    "key_words",
        "soft_range",   "sampler_usage", "visible_by_default", "visible_if",
    };
    return names;
}

const std::string& MDLAnnotationNames::databaseName(std::string_view key)
{
    // Compares whole keys exactly, including case, so "Author" finds nothing.
    for (const KeyRow& row : keyRows()) {
        if (*row.first == key)
            return *row.second;
    }
    return noName();
}

const std::string& MDLAnnotationNames::keyOf(std::string_view storedName)
{
    if (storedName.empty())
        return noName();
    const Keys& k = keys();
    // Tested before the conversion below, because this name is stored as the bare key and not in
    // database form.
    if (storedName == k.visibleIf)
        return k.visibleIf;
    const std::string name = Ptv::IRay::toMDLDatabaseName(std::string(storedName));
    bool soft = false;
    // Ranges are settled before the table is searched. Its rows hold the bare range names, so a
    // stored "mdl::anno::soft_range(int,int)" would equal none of them.
    if (isRange(name, &soft))
        return soft ? k.softRange : k.hardRange;
    for (const KeyRow& row : keyRows()) {
        if (*row.second == name)
            return *row.first;
    }
    return noName();
}

bool MDLAnnotationNames::isRange(std::string_view storedName, bool* isSoftRange)
{
    const DatabaseNames& d = database();
    // keyOf passes in a name it has already converted, so the conversion must leave a name in
    // database form as it is.
    const std::string name = Ptv::IRay::toMDLDatabaseName(std::string(storedName));
    for (const bool soft : {false, true}) {
        if (isRangeName(name, soft ? d.softRange : d.hardRange)) {
            // Written only on a match: after a false result the caller's variable still holds its
            // earlier value.
            if (isSoftRange)
                *isSoftRange = soft;
            return true;
        }
    }
    return false;
}

const std::string& MDLAnnotationNames::logCategoryMDL()
{
    static const std::string name = "MDL";
    return name;
}

const std::string& MDLAnnotationNames::logCategoryMDLData()
{
    static const std::string name = "MDLData";
    return name;
}

const std::string& MDLAnnotationNames::internalPrefix()
{
    static const std::string name = "$intern:";
    return name;
}

const std::string& MDLAnnotationNames::rangeErrorProviderName()
{
    static const std::string name = "ModuleNodeErrorProviderCheckRanges";
    return name;
}

} // namespace Zel::MDLData
