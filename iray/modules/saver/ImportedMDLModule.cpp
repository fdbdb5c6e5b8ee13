#include "iray/modules/saver/ImportedMDLModule.h"

#include "iray/modules/saver/EmbeddingPath.h"
#include "iray/modules/saver/ImportRegistry.h"
#include "iray/types/MDLNames.h"

#include <limits>

namespace Ptv::IRay {

namespace {

const char* const separatorLine = "//===================================================";

using Statement = MDLModuleParser::Desc;

/// Writes the lines of the text between two statements (either may be
/// null: the start or the end of the text) through the path.
void writeBetween(EmbeddingPath& path, std::vector<std::string>& out, const std::vector<std::string>& lines,
                  const Statement* previous, const Statement* next)
{
    std::size_t from = previous ? static_cast<std::size_t>(previous->firstLine + previous->lineCount()) : 0;
    const std::size_t to = next ? static_cast<std::size_t>(next->firstLine) : lines.size();
    for (; from < to && from < lines.size(); ++from)
        path.write(out, lines[from]);
}

/// Whether a line of the text after the statement is one a name table
/// rewrites.
bool hasTranslatedLineAfter(const std::vector<std::string>& lines, const Statement* previous)
{
    std::size_t from = previous ? static_cast<std::size_t>(previous->firstLine + previous->lineCount()) : 0;
    for (; from < lines.size(); ++from)
        if (NameTranslationTable::isTranslated(lines[from]))
            return true;
    return false;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

bool isIdentifier(const std::string& name)
{
    if (name.empty())
        return false;
    for (const char c : name)
        if (!MDLModuleParser::isIdentifierChar(c))
            return false;
    return true;
}

std::unordered_set<std::string> rootDefinitionNames(const ImportedMDLModule& root)
{
    std::unordered_set<std::string> names;
    if (root.parser)
        for (const auto& definition : root.parser->definitions())
            names.insert(definition->name);
    return names;
}

/// The names of definitions that some definition of another name uses as a
/// whole word on a line after its first. Every standalone occurrence
/// counts, not only the first occurrence of the name's text: a use after
/// the name's letters inside a longer word ('float' before 'f') still
/// keeps the definition. Words are looked up in a hash of names, so the
/// text is read once.
std::unordered_set<std::string> referencedNames(const MDLModuleParser& parser)
{
    std::unordered_set<std::string> names;
    std::unordered_set<std::string> plainNames;
    for (const auto& definition : parser.definitions()) {
        if (isIdentifier(definition->name))
            plainNames.insert(definition->name);
    }
    for (const auto& user : parser.definitions()) {
        for (std::size_t i = 1; i < user->lines.size(); ++i) {
            const std::string& line = user->lines[i];
            std::size_t at = 0;
            while (at < line.size()) {
                if (!MDLModuleParser::isIdentifierChar(line[at])) {
                    ++at;
                    continue;
                }
                std::size_t end = at;
                while (end < line.size() && MDLModuleParser::isIdentifierChar(line[end]))
                    ++end;
                const std::string word = line.substr(at, end - at);
                at = end;
                if (word != user->name && plainNames.count(word))
                    names.insert(word);
            }
        }
    }
    // Names that are no plain identifier keep the scanner's own test.
    for (const auto& definition : parser.definitions())
        if (!isIdentifier(definition->name) && parser.isReferenced(*definition))
            names.insert(definition->name);
    return names;
}

/// Rewrites the text definition by definition: `replace` gives the lines a
/// definition is written as (none to drop it).
template<class Replace>
std::vector<std::string> rewriteDefinitions(const std::vector<std::string>& lines, Replace&& replace)
{
    MDLModuleParser parser(lines);
    parser.parse();
    std::vector<std::string> out;
    out.reserve(lines.size());
    std::size_t position = 0;
    for (const auto& definition : parser.definitions()) {
        for (; position < definition->firstLine && position < lines.size(); ++position)
            out.push_back(lines[position]);
        const std::vector<std::string>* written = replace(parser, *definition);
        if (written)
            out.insert(out.end(), written->begin(), written->end());
        position = static_cast<std::size_t>(definition->firstLine + definition->lineCount());
    }
    for (; position < lines.size(); ++position)
        out.push_back(lines[position]);
    return out;
}

} // namespace

ImportedMDLModule::ImportedMDLModule(std::string moduleName)
    : name(std::move(moduleName))
{
}

void ImportedMDLModule::setParser(std::shared_ptr<MDLModuleParser> moduleParser)
{
    parser = std::move(moduleParser);
    lines = parser ? parser->lines() : std::vector<std::string>();
}

void ImportedMDLModule::addChild(const SPtr& child)
{
    children.push_back(child);
    if (child)
        m_childrenByName.emplace(child->name, child);
}

void ImportedMDLModule::clearChildren()
{
    children.clear();
    m_childrenByName.clear();
}

ImportedMDLModule::SPtr ImportedMDLModule::findChild(const std::string& childName) const
{
    const auto found = m_childrenByName.find(childName);
    return found == m_childrenByName.end() ? SPtr() : found->second;
}

void ImportedMDLModule::buildTranslationTable()
{
    if (!translationTable)
        translationTable = makeTranslationTable();
}

std::shared_ptr<NameTranslationTable> ImportedMDLModule::makeTranslationTable() const
{
    auto table = std::make_shared<NameTranslationTable>();
    if (!parser)
        return table;
    const std::string prefix = replacedAll(name, "::", "_") + "_0_";
    for (const auto& definition : parser->definitions()) {
        const std::string qualified = joinQualifiedName(name, definition->name).str();
        const std::string newName = prefix + definition->name;
        table->append(toMDLName(qualified), newName);
        const std::size_t cut = qualified.find("::");
        table->append(cut == std::string::npos ? qualified : qualified.substr(cut + 2), newName);
    }
    return table;
}

bool ImportedMDLModule::collectEmbeddedText(std::vector<std::string>& out, std::unordered_set<std::string>& visited,
                                            ImportRegistry& registry, const std::string& package,
                                            std::string* failure)
{
    if (!parser)
        return false;
    // One frame per module whose text is being written, this one first and
    // the innermost embedded one last. Each line is written once, through
    // the path of the tables of the modules around it: a module's text is
    // translated as if it had been collected and translated whole at each
    // level, without the copies.
    struct Frame
    {
        ImportedMDLModule* node = nullptr;
        SPtr held;
        std::size_t next = 0;
        const Statement* previous = nullptr;
        /// The node's table once embedded; empty for this node, which is
        /// not embedded.
        std::shared_ptr<NameTranslationTable> table;
    };
    EmbeddingPath path;
    std::vector<Frame> stack;
    stack.push_back({this, nullptr, 0, nullptr, nullptr});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        ImportedMDLModule& node = *frame.node;
        const auto& imports = node.parser->imports();
        if (frame.next < imports.size()) {
            const MDLModuleParser::ImportDesc& import = *imports[frame.next++];
            const std::string& importName = registry.resolve(import.module).databaseName;
            if (!package.empty() && !isInPackage(importName, package))
                continue;
            SPtr child = node.findChild(importName);
            writeBetween(path, out, node.lines, frame.previous, &import);
            frame.previous = &import;
            if (!child || visited.count(importName))
                continue;
            visited.insert(importName);
            // A source that could not be read would merge in as an empty
            // block, and the names it defines would be used undefined.
            if (child->parser && !child->parser->readFailure().empty()) {
                if (failure)
                    *failure = "cannot read the imported module '" + child->name + "': " + child->parser->readFailure();
                return false;
            }
            out.push_back(separatorLine);
            out.push_back("// Import of " + child->name);
            if (!child->parser) {
                // No text: an empty block.
                child->buildTranslationTable();
                out.push_back(separatorLine);
                out.push_back(std::string());
                continue;
            }
            // The table counts as the child's once its text is written: a
            // module below it that imports it back does not translate its
            // names with it.
            std::shared_ptr<NameTranslationTable> table =
                child->translationTable ? child->translationTable : child->makeTranslationTable();
            path.push(table->toSimpleNames());
            ImportedMDLModule* const childNode = child.get();
            stack.push_back({childNode, std::move(child), 0, nullptr, std::move(table)});
            continue;
        }
        // The rest of the text uses the names of the modules it imports,
        // which their full tables translate first, in import order.
        std::size_t pushed = 0;
        if (hasTranslatedLineAfter(node.lines, frame.previous)) {
            for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
                if (*child && (*child)->translationTable) {
                    path.push((*child)->translationTable);
                    ++pushed;
                }
            }
        }
        writeBetween(path, out, node.lines, frame.previous, nullptr);
        for (; pushed > 0; --pushed)
            path.pop();
        if (frame.table) {
            if (!node.translationTable)
                node.translationTable = std::move(frame.table);
            path.pop();
            out.push_back(separatorLine);
            out.push_back(std::string());
        }
        stack.pop_back();
    }
    return true;
}

bool ImportedMDLModule::embed(std::vector<std::string>& out, ImportRegistry& registry, const std::string& package,
                              std::string* failure)
{
    std::vector<std::string> collected;
    std::unordered_set<std::string> visited;
    if (!collectEmbeddedText(collected, visited, registry, package, failure))
        return false;
    collected = mergeVersionStatements(collected);
    collected = gatherImports(collected);
    collected = dropUnusedDefinitions(*this, collected);
    out = hideEmbeddedDefinitions(*this, collected);
    return true;
}

bool isInPackage(const std::string& name, const std::string& package)
{
    if (name == package)
        return true;
    return name.size() > package.size() + 2 && name.compare(0, package.size(), package) == 0
        && name.compare(package.size(), 2, "::") == 0;
}

std::vector<std::string> mergeVersionStatements(const std::vector<std::string>& lines)
{
    std::size_t first = lines.size();
    std::size_t best = lines.size();
    std::int32_t bestMajor = std::numeric_limits<std::int32_t>::min();
    std::int32_t bestMinor = std::numeric_limits<std::int32_t>::min();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::int32_t major = 0;
        std::int32_t minor = 0;
        if (!MDLModuleParser::parseVersion(lines[i], major, minor))
            continue;
        if (first == lines.size())
            first = i;
        if (major > bestMajor || (major == bestMajor && minor > bestMinor)) {
            bestMajor = major;
            bestMinor = minor;
            best = i;
        }
    }
    if (first == lines.size())
        return lines;
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == first)
            out.push_back(lines[best]);
        else if (!MDLModuleParser::isVersionLine(lines[i]))
            out.push_back(lines[i]);
    }
    return out;
}

std::vector<std::string> gatherImports(const std::vector<std::string>& lines)
{
    std::vector<std::string> imports;
    std::unordered_set<std::string> seen;
    std::size_t first = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!MDLModuleParser::isImportLine(lines[i]))
            continue;
        if (first == lines.size())
            first = i;
        if (seen.insert(lines[i]).second)
            imports.push_back(lines[i]);
    }
    if (first == lines.size())
        return lines;
    std::vector<std::string> out;
    out.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == first)
            out.insert(out.end(), imports.begin(), imports.end());
        if (!MDLModuleParser::isImportLine(lines[i]))
            out.push_back(lines[i]);
    }
    return out;
}

std::vector<std::string> dropUnusedDefinitions(const ImportedMDLModule& root, const std::vector<std::string>& lines)
{
    const std::unordered_set<std::string> rootNames = rootDefinitionNames(root);
    std::unordered_set<std::string> used;
    bool scanned = false;
    return rewriteDefinitions(lines, [&](const MDLModuleParser& parser,
                                         const MDLModuleParser::DefinitionDesc& definition)
                                         -> const std::vector<std::string>* {
        if (!scanned) {
            used = referencedNames(parser);
            scanned = true;
        }
        if (!rootNames.count(definition.name) && !used.count(definition.name))
            return nullptr;
        return &definition.lines;
    });
}

std::vector<std::string> hideEmbeddedDefinitions(const ImportedMDLModule& root,
                                                 const std::vector<std::string>& lines)
{
    const std::unordered_set<std::string> rootNames = rootDefinitionNames(root);
    std::shared_ptr<MDLModuleParser::DefinitionDesc> hidden;
    return rewriteDefinitions(lines, [&](const MDLModuleParser&, const MDLModuleParser::DefinitionDesc& definition)
                                         -> const std::vector<std::string>* {
        using Kind = MDLModuleParser::DefinitionDesc::Kind;
        const bool hideable = definition.kind == Kind::Function || definition.kind == Kind::Material
            || definition.kind == Kind::MaterialVariant;
        if (rootNames.count(definition.name) || !hideable)
            return &definition.lines;
        hidden = definition.withAnnotation("::anno::hidden()");
        return hidden ? &hidden->lines : &definition.lines;
    });
}

} // namespace Ptv::IRay
