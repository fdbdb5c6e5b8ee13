/*
 * Splits the text of an MDL module into version lines, imports and exported definitions, and makes
 * altered copies of single definitions. The constructors only take in the lines; the lists stay
 * empty until parse() walks them, opens a descriptor at each recognised line and passes it its
 * span through setLines(), which makes the descriptor parse itself. Look-ups and reference tests
 * then work on those lists by plain text comparison. The methods that alter a definition return a
 * new descriptor parsed from the edited lines, so neither the module's lines nor its lists follow
 * the change.
 */
#include "iray/modules/saver/MDLModuleParser.h"

#include "core/FileDoor.h"
#include "iray/runtime/TextTrim.h"
#include "iray/types/MDLText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>

namespace Ptv::IRay {

namespace {

/// The largest module file parsed.
constexpr std::uint64_t MaxParsedModuleBytes = std::uint64_t(64) << 20;

/// The leading decimal number of a part (blanks and a sign allowed, as the
/// standard conversion takes them); none for no digits or an oversized one.
std::optional<std::int32_t> leadingNumber(const std::string& part)
{
    // std::stoul throws for a part without leading digits and for a number too large for its type;
    // both end as no number. Text after the digits is ignored, so "8;" gives 8.
    try {
        std::size_t used = 0;
        const unsigned long value = std::stoul(part, &used, 10);
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(value);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

// The lines are filled by the constructors alone. Descriptors hold copies of their lines and are
// shared, so one handed out outlives a later parse() and the scanner itself.
class MDLModuleParser::Data
{
public:
    std::vector<std::string> lines;
    std::vector<std::shared_ptr<MDLVersionDesc>> versions;
    std::vector<std::shared_ptr<ImportDesc>> imports;
    std::vector<std::shared_ptr<DefinitionDesc>> definitions;
    std::string readFailure;
};

bool MDLModuleParser::Desc::setLines(const std::vector<std::string>& table, std::uint64_t first, std::uint64_t last)
{
    if (last < first)
        return false;
    firstLine = first;
    // The span includes its last line, hence the + 1: 3 to 5 copies three lines. The last index
    // must lie within the table, and the table must not be this descriptor's own lines, which
    // assign() overwrites.
    lines.assign(table.begin() + static_cast<std::ptrdiff_t>(first),
                 table.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    return parse();
}

bool MDLModuleParser::MDLVersionDesc::parse()
{
    return !lines.empty() && parseVersion(lines.front(), major, minor);
}

bool MDLModuleParser::ImportDesc::parse()
{
    if (lines.empty())
        return false;
    declaration = lines.front();
    std::vector<std::string> tokens;
    const int kind = splitImport(declaration, tokens);
    if (kind == 1 && tokens.size() >= 2) {
        // The star goes before the colons, as the colons end the name only once it is gone:
        // "::base::*" becomes "::base::", then "::base". A name without a star, such as
        // "::base::f", stays whole.
        std::string name = trim(tokens[1]);
        while (!name.empty() && name.back() == '*')
            name.pop_back();
        while (!name.empty() && name.back() == ':')
            name.pop_back();
        module = name;
        return true;
    }
    if (kind == 2 && tokens.size() >= 4) {
        const std::string m = trim(tokens[1]);
        const std::string x = trim(tokens[3]);
        // Both forms of import end in the same spelling, which findImport() compares: "using
        // ::base import *" gives "::base", "using ::base import f" gives "::base::f".
        module = x == "*" ? m : m + "::" + x;
        return true;
    }
    return false;
}

bool MDLModuleParser::DefinitionDesc::parse()
{
    if (lines.empty() || lines.front().empty())
        return false;
    const std::string& first = lines.front();
    // Whichever of the three characters comes first on the header line decides the kind: '=' a
    // constant, '{' an enum or struct, '(' something with parameters. A header that has none of
    // them on its first line fails to parse and keeps no name.
    const std::size_t at = first.find_first_of("(={");
    if (at == std::string::npos)
        return false;
    const std::vector<std::string> parts = splitString(first.substr(0, at), ' ');
    if (parts.size() < 2)
        return false;
    exported = parts.front() == "export";
    keywords.clear();
    // The words between "export" and the name are joined with single blanks, so "export material
    // foo(" gives the keywords "material" and the name "foo". Empty parts are passed over.
    for (std::size_t i = exported ? 1 : 0; i + 1 < parts.size(); ++i) {
        if (parts[i].empty())
            continue;
        if (!keywords.empty())
            keywords += ' ';
        keywords += parts[i];
    }
    name = parts.back();
    const char delimiter = first[at];
    if (delimiter == '=') {
        kind = Constant;
        return true;
    }
    // Constants, enums and structs return before the block search below, so a freshly parsed one
    // has neither a parameter block nor an annotation block.
    if (delimiter == '{') {
        if (keywords == "enum")
            kind = Enum;
        else if (keywords == "struct")
            kind = Struct;
        return true;
    }
    if (keywords == "material")
        kind = trim(first.substr(at)) == "(*)" ? MaterialVariant : Material;
    else if (keywords == "annotation")
        kind = Annotation;
    else
        kind = Function;
    if (kind == Material || kind == MaterialVariant) {
        // The base is read from the first line that begins with "= " once trimmed, up to its
        // bracket: "= base_mat(" gives "base_mat".
        for (const std::string& line : lines) {
            const std::string text = trim(line);
            if (!text.starts_with("= "))
                continue;
            const std::string rest = text.substr(2);
            baseName = trim(rest.substr(0, rest.find('(')));
            break;
        }
    }
    auto parameters = std::make_shared<StringTableBlock>(lines);
    if (!parameters->find('(', ')')) {
        parameterBlock.reset();
        annotationBlock.reset();
        return true;
    }
    parameterBlock = parameters;
    auto annotations = std::make_shared<StringTableBlock>(lines);
    // The search starts where the parameter list ends, so that an annotation block on a parameter
    // is not taken for the definition's own. The positions found index this descriptor's lines,
    // not the module's.
    if (annotations->find(std::string("[["), std::string("]]"), parameters->end))
        annotationBlock = annotations;
    else
        annotationBlock.reset();
    return true;
}

bool MDLModuleParser::DefinitionDesc::references(const DefinitionDesc& other) const
{
    if (other.name.empty())
        return false;
    // The header line is left out, so a type used only there does not count as a reference.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::size_t at = line.find(other.name);
        // A hit that is part of a longer identifier does not count: "foo" is not used by "my_foo"
        // or "foo_bar".
        if (at == std::string::npos || (at > 0 && isIdentifierChar(line[at - 1])))
            continue;
        const std::size_t after = at + other.name.size();
        if (after >= line.size() || !isIdentifierChar(line[after]))
            return true;
    }
    return false;
}

std::shared_ptr<MDLModuleParser::DefinitionDesc> MDLModuleParser::DefinitionDesc::rewritten(
    std::vector<std::string> copy) const
{
    auto result = std::make_shared<DefinitionDesc>();
    const std::uint64_t last = copy.empty() ? 0 : copy.size() - 1;
    result->setLines(copy, 0, last);
    // The copy is a table of its own, so setLines() has just set the index to 0; the place in the
    // module is put back after it.
    result->firstLine = firstLine;
    return result;
}

std::shared_ptr<MDLModuleParser::DefinitionDesc> MDLModuleParser::DefinitionDesc::withAnnotation(
    const std::string& text) const
{
    std::vector<std::string> copy = lines;
    const std::string entry = "\t" + text;
    if (annotationBlock) {
        const std::uint64_t open = annotationBlock->begin.line;
        const std::uint64_t close = annotationBlock->end.line;
        if (open == close) {
            // A block on one line: the entry goes first inside it.
            std::string& line = copy[open];
            const std::size_t inside = annotationBlock->begin.column + 2;
            const std::string inner = line.substr(inside, annotationBlock->end.column - inside);
            // Adding "b()" to "[[ a() ]]" gives "[[ b(), a() ]]". In a block holding only blanks
            // the comma is left out, as no entry follows.
            line.insert(inside, inner.find_first_not_of(" \t") == std::string::npos ? " " + text + " " : " " + text + ",");
            return rewritten(std::move(copy));
        }
        // The comma is needed only when lines stand between the opening and the closing one, since
        // those hold the entries that follow the new one.
        copy.insert(copy.begin() + static_cast<std::ptrdiff_t>(open) + 1, close > open + 1 ? entry + "," : entry);
        return rewritten(std::move(copy));
    }
    if ((kind != Function && kind != Material && kind != MaterialVariant) || !parameterBlock)
        return {};
    // The new block goes right behind the closing bracket of the parameters, and what followed
    // that bracket moves behind the block: "f(int x) {" becomes "f(int x)", "[[", the entry and
    // "]] {".
    const std::uint64_t line = parameterBlock->end.line;
    const std::size_t cut = parameterBlock->end.column + 1;
    const std::string rest = copy[line].substr(cut);
    copy[line].erase(cut);
    const auto at = copy.begin() + static_cast<std::ptrdiff_t>(line) + 1;
    copy.insert(at, {"[[", entry, "]]" + rest});
    return rewritten(std::move(copy));
}

std::shared_ptr<MDLModuleParser::DefinitionDesc> MDLModuleParser::DefinitionDesc::withoutExport() const
{
    // Without the keyword, parse() no longer opens a definition at this line: put back into a
    // module's text, its lines count as part of the declaration before it.
    std::vector<std::string> copy = lines;
    if (!copy.empty()) {
        const std::size_t at = copy.front().find("export ");
        if (at != std::string::npos)
            copy.front().erase(at, 7);
    }
    return rewritten(std::move(copy));
}

std::shared_ptr<MDLModuleParser::DefinitionDesc> MDLModuleParser::DefinitionDesc::withName(
    const std::string& newName) const
{
    if (lines.empty() || name.empty())
        return {};
    std::string spaced = lines.front();
    // Tabs become blanks one for one, so a position found in this copy also holds in the original
    // line, whose tabs are kept. The + 1 below steps over the blank searched for along with the
    // name.
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    const std::size_t at = spaced.find(" " + name);
    if (at == std::string::npos)
        return {};
    // Only the header line is changed; uses of the old name in the body or in other definitions
    // are the caller's to rename.
    std::vector<std::string> copy = lines;
    copy.front().replace(at + 1, name.size(), newName);
    return rewritten(std::move(copy));
}

MDLModuleParser::MDLModuleParser(const std::string& path)
    : m_data(new Data)
{
    // Only a regular file (or a link to one): a FIFO would block the read
    // for good and a device would never end.
    std::string text;
    std::string reason;
    // On failure the scanner stays usable but has no lines, so parse() still returns true and
    // finds nothing; only readFailure() tells this from an empty file.
    if (!Ptv::Core::FileDoor::readFile(path, MaxParsedModuleBytes, text, reason)) {
        m_data->readFailure = reason.empty() ? "cannot read '" + path + "'" : reason;
        return;
    }
    // Lines as a stream reads them: a final line feed ends the last line.
    m_data->lines.reserve(1000);
    for (std::size_t start = 0; start < text.size();) {
        // Without a further line feed, find() gives npos and the minimum turns that into the end
        // of the text. Only the line feed is cut off, so a carriage return stays in the line.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        m_data->lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

MDLModuleParser::MDLModuleParser(std::vector<std::string> lines)
    : m_data(new Data)
{
    m_data->lines = std::move(lines);
}

MDLModuleParser::~MDLModuleParser()
{
    // The scanner is the sole owner, as copying is deleted in the header. The delete has to stand
    // where Data is a complete type.
    delete m_data;
}

bool MDLModuleParser::parse()
{
    m_data->versions.clear();
    m_data->imports.clear();
    m_data->definitions.clear();
    std::shared_ptr<Desc> current;
    std::uint64_t first = 0;
    const std::vector<std::string>& lines = m_data->lines;
    // A span runs up to the line before the next recognised one. With "mdl 1.4;" at 0, an import
    // at 1, a blank line at 2 and an export at 3 of six lines, the spans are 0 to 0, 1 to 2 and 3
    // to 5. Definitions without "export" thus fall into the span before them, and lines ahead of
    // the first declaration into none.
    for (std::uint64_t i = 0; i < lines.size(); ++i) {
        std::shared_ptr<Desc> made;
        if (isVersionLine(lines[i])) {
            auto version = std::make_shared<MDLVersionDesc>();
            m_data->versions.push_back(version);
            made = version;
        } else if (isImportLine(lines[i])) {
            auto import = std::make_shared<ImportDesc>();
            m_data->imports.push_back(import);
            made = import;
        } else if (isExportLine(lines[i])) {
            auto definition = std::make_shared<DefinitionDesc>();
            m_data->definitions.push_back(definition);
            made = definition;
        } else {
            continue;
        }
        // A span can be closed only when the next one opens. The subtraction cannot wrap, because
        // an open descriptor began at an earlier line. A descriptor whose own parse fails stays in
        // its list all the same.
        if (current)
            current->setLines(lines, first, i - 1);
        current = made;
        first = i;
    }
    if (current)
        current->setLines(lines, first, lines.size() - 1);
    return true;
}

const std::vector<std::string>& MDLModuleParser::lines() const { return m_data->lines; }
const std::string& MDLModuleParser::readFailure() const { return m_data->readFailure; }
const std::vector<std::shared_ptr<MDLModuleParser::MDLVersionDesc>>& MDLModuleParser::versions() const
{
    return m_data->versions;
}
const std::vector<std::shared_ptr<MDLModuleParser::ImportDesc>>& MDLModuleParser::imports() const
{
    return m_data->imports;
}
const std::vector<std::shared_ptr<MDLModuleParser::DefinitionDesc>>& MDLModuleParser::definitions() const
{
    return m_data->definitions;
}

std::shared_ptr<MDLModuleParser::DefinitionDesc> MDLModuleParser::findDefinition(const std::string& name) const
{
    for (const auto& definition : m_data->definitions)
        if (definition->name == name)
            return definition;
    return {};
}

std::shared_ptr<MDLModuleParser::ImportDesc> MDLModuleParser::findImport(const std::string& module) const
{
    // The name is compared in the form ImportDesc::parse() stores, without a trailing "::*".
    for (const auto& import : m_data->imports)
        if (import->module == module)
            return import;
    return {};
}

bool MDLModuleParser::isReferenced(const DefinitionDesc& definition) const
{
    // Definitions of the same name are passed over, so neither recursion nor an overload counts as
    // a use.
    for (const auto& other : m_data->definitions)
        if (other->name != definition.name && other->references(definition))
            return true;
    return false;
}

void MDLModuleParser::referencingDefinitions(const DefinitionDesc& definition,
                                             std::vector<std::shared_ptr<DefinitionDesc>>& out) const
{
    // Matches are appended in module order; what the vector already holds is kept.
    for (const auto& other : m_data->definitions)
        if (other->name != definition.name && other->references(definition))
            out.push_back(other);
}

bool MDLModuleParser::isVersionLine(const std::string& line)
{
    std::int32_t major = 0;
    std::int32_t minor = 0;
    // A line such as "mdl 1.x;" is no version line here. MDLModuleSaver looks for such lines
    // separately and refuses the save.
    return parseVersion(line, major, minor);
}

bool MDLModuleParser::parseVersion(const std::string& line, std::int32_t& major, std::int32_t& minor)
{
    if (line.empty())
        return false;
    const std::string text = trimmedWithSpaces(line);
    if (!text.starts_with("mdl "))
        return false;
    const std::vector<std::string> parts = splitString(text, ' ');
    if (parts.size() < 2)
        return false;
    std::string number = parts[1];
    std::vector<std::string> pieces = splitString(number, '.');
    // "mdl 1.8;" gives the pieces "1" and "8;", and the semicolon goes. With three pieces, as in
    // "1.8.2", the first two are used; "mdl 1;" has a single piece and is rejected.
    if (pieces.size() == 2 && !pieces[1].empty() && pieces[1].back() == ';')
        pieces[1].pop_back();
    if (pieces.size() < 2)
        return false;
    // A malformed number is no version, never an escaping failure.
    const std::optional<std::int32_t> first = leadingNumber(pieces[0]);
    const std::optional<std::int32_t> second = leadingNumber(pieces[1]);
    if (!first || !second)
        return false;
    // The results are written only once both numbers are read, so a failed call leaves the
    // caller's values alone.
    major = *first;
    minor = *second;
    return true;
}

bool MDLModuleParser::isImportLine(const std::string& line)
{
    return importKind(line) != 0;
}

int MDLModuleParser::importKind(const std::string& line)
{
    if (line.empty())
        return 0;
    const std::string text = trimmedWithSpaces(line);
    if (text.starts_with("import "))
        return 1;
    // "using" alone is not enough: without " import " later in the line it is no import.
    if (text.starts_with("using ") && text.find(" import ") != std::string::npos)
        return 2;
    return 0;
}

int MDLModuleParser::splitImport(const std::string& line, std::vector<std::string>& tokens)
{
    if (line.empty())
        return 0;
    std::string text = trimmedWithSpaces(line);
    const int kind = importKind(text);
    if (kind == 1 || kind == 2) {
        // The semicolon goes before the split, so that it does not stick to the last token. For a
        // line that is no import, the tokens are left untouched.
        if (!text.empty() && text.back() == ';')
            text.pop_back();
        tokens = splitString(text, ' ');
    }
    return kind;
}

bool MDLModuleParser::isExportLine(const std::string& line)
{
    std::string text = line;
    trimLeft(text);
    return text.starts_with("export ");
}

std::optional<std::size_t> MDLModuleParser::findWord(const std::string& text, const std::string& word, std::size_t from)
{
    const std::size_t at = text.find(word, from);
    if (at == std::string::npos)
        return std::nullopt;
    // The character before the hit is checked even when it lies before the starting position, so a
    // search begun inside an identifier does not match its tail.
    if (at > 0 && isIdentifierChar(text[at - 1]))
        return std::nullopt;
    const std::size_t after = at + word.size();
    if (after < text.size() && isIdentifierChar(text[after]))
        return std::nullopt;
    return at;
}

bool MDLModuleParser::isIdentifierChar(char c)
{
    // The cast is needed because std::isalnum is undefined for negative values, which bytes beyond
    // ASCII have where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

} // namespace Ptv::IRay
