#pragma once

#include "iray/modules/saver/StringTableBlock.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ptv::IRay {

/// A line-based scanner of MDL module text: the version declaration, the
/// imports and the exported definitions with the lines each spans, which
/// definitions use which names, and rewritten copies of single definitions.
/// Lines are classified by how their trimmed text begins; brackets are
/// counted. It knows nothing of comments or string literals.
class MDLModuleParser
{
public:
    /// A declaration and the module lines it spans.
    class Desc
    {
    public:
        virtual ~Desc() = default;
        virtual std::uint64_t lineCount() const { return 1; }
        virtual bool parse() = 0;
        /// Takes the lines first..last of the table and parses them; false
        /// (nothing changed) when last < first.
        bool setLines(const std::vector<std::string>& table, std::uint64_t first, std::uint64_t last);

        std::vector<std::string> lines;
        std::uint64_t firstLine = 0;
        std::shared_ptr<StringTableBlock> parameterBlock;
        std::shared_ptr<StringTableBlock> annotationBlock;
    };

    class MDLVersionDesc final : public Desc
    {
    public:
        bool parse() override;
        std::int32_t major = 0;
        std::int32_t minor = 0;
    };

    class ImportDesc final : public Desc
    {
    public:
        bool parse() override;
        std::string module;
        std::string declaration;
    };

    class DefinitionDesc final : public Desc
    {
    public:
        enum Kind : std::int32_t {
            Unclassified = 0,
            Constant = 1,
            Function = 2,
            Material = 3,
            MaterialVariant = 4,
            Enum = 5,
            Struct = 6,
            Annotation = 7
        };

        std::uint64_t lineCount() const override { return lines.size(); }
        bool parse() override;
        /// Whether a line after the first uses the other's name.
        bool references(const DefinitionDesc& other) const;
        /// A copy with the annotation entry added; empty when it has no
        /// annotation block and cannot get one.
        std::shared_ptr<DefinitionDesc> withAnnotation(const std::string& text) const;
        std::shared_ptr<DefinitionDesc> withoutExport() const;
        /// A copy under the new name; empty when the name is not found.
        std::shared_ptr<DefinitionDesc> withName(const std::string& newName) const;

        std::int32_t kind = Unclassified;
        bool exported = false;
        std::string keywords;
        std::string name;
        std::string baseName;

    private:
        std::shared_ptr<DefinitionDesc> rewritten(std::vector<std::string> copy) const;
    };

    explicit MDLModuleParser(const std::string& path);
    explicit MDLModuleParser(std::vector<std::string> lines);
    MDLModuleParser(const MDLModuleParser&) = delete;
    MDLModuleParser& operator=(const MDLModuleParser&) = delete;
    ~MDLModuleParser();

    /// Rebuilds the three lists from the lines; always true.
    bool parse();

    const std::vector<std::string>& lines() const;
    /// Why the file of a scanner made from a path could not be read (its
    /// lines then none); empty when it was read or for given lines.
    const std::string& readFailure() const;
    const std::vector<std::shared_ptr<MDLVersionDesc>>& versions() const;
    const std::vector<std::shared_ptr<ImportDesc>>& imports() const;
    const std::vector<std::shared_ptr<DefinitionDesc>>& definitions() const;
    std::shared_ptr<DefinitionDesc> findDefinition(const std::string& name) const;
    std::shared_ptr<ImportDesc> findImport(const std::string& module) const;
    bool isReferenced(const DefinitionDesc& definition) const;
    void referencingDefinitions(const DefinitionDesc& definition,
                                std::vector<std::shared_ptr<DefinitionDesc>>& out) const;

    static bool isVersionLine(const std::string& line);
    /// False for no version line, a malformed or an oversized number.
    static bool parseVersion(const std::string& line, std::int32_t& major, std::int32_t& minor);
    static bool isImportLine(const std::string& line);
    /// 0 none, 1 "import ...", 2 "using ... import ...".
    static int importKind(const std::string& line);
    static int splitImport(const std::string& line, std::vector<std::string>& tokens);
    static bool isExportLine(const std::string& line);
    /// The first occurrence of the word at or after `from` when it stands
    /// alone (no identifier character on either side); later occurrences
    /// are not looked at.
    static std::optional<std::size_t> findWord(const std::string& text, const std::string& word, std::size_t from = 0);
    static bool isIdentifierChar(char c);

    class Data;

private:
    Data* m_data;
};

} // namespace Ptv::IRay
