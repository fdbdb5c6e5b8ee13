#include "iray/modules/saver/PostProcessPasses.h"

#include "iray/modules/MDLFiles.h"
#include "iray/runtime/TextTrim.h"
#include "iray/types/MDLText.h"
#include "platform/MdlResourceReferences.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace Ptv::IRay::SaverPasses {

namespace {

const std::string markerText = "::anno::unused(\"BA_";
const std::string closingPair = "\")";

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void replaceEvery(std::string& text, const std::string& from, const std::string& to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

/// The modules an annotation's MDL text names: its own and those of the
/// qualified arguments. Arguments are split at the commas of the top level
/// (outside nested calls and string literals) and each is cut at its own
/// parenthesis, so that a constructor argument names its type's module.
std::vector<std::string> annotationTextModules(const std::string& text)
{
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return MDLModuleSaver::getAnnotationModules(text);
    std::vector<std::string> arguments(1);
    int depth = 0;
    bool quoted = false;
    for (std::size_t i = open + 1; i < close; ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        if (c == ',' && depth == 0)
            arguments.emplace_back();
        else if (depth == 0 && c != ')')
            arguments.back() += c;
    }
    std::string signature = text.substr(0, open) + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        signature += (i > 0 ? "," : "") + arguments[i];
    return MDLModuleSaver::getAnnotationModules(signature + ")");
}

/// The text of A before its last "[[" and of B without its first "]]".
void cutBlockPair(std::string& open, std::string& close)
{
    open = open.substr(0, open.rfind("[["));
    const std::size_t at = close.find("]]");
    close = close.substr(0, at) + close.substr(at + 2);
}

class PostProcessNotExportableAnnotations final : public MDLModuleSaver::PostProcess
{
public:
    Result run(const std::string&, const std::vector<std::string>& lines) override
    {
        std::vector<std::string> out;
        out.reserve(lines.size());
        std::vector<std::string> modules;
        std::unordered_set<std::string> known;
        for (const std::string& line : lines) {
            if (line.find(markerText) == std::string::npos) {
                out.push_back(line);
                continue;
            }
            // Each marker of the line ends at the first closing pair after
            // it: a Base64 payload holds no quote.
            std::string rewritten;
            std::size_t position = 0;
            bool keep = true;
            std::size_t marker = 0;
            while ((marker = line.find(markerText, position)) != std::string::npos) {
                const std::size_t payload = marker + markerText.size();
                const std::size_t close = line.find(closingPair, payload);
                if (close == std::string::npos || close == payload) {
                    keep = false;
                    break;
                }
                const std::string decoded = fromBase64(line.substr(payload, close - payload));
                rewritten += line.substr(position, marker - position);
                rewritten += decoded;
                position = close + closingPair.size();
                for (const std::string& module : annotationTextModules(decoded))
                    if (known.insert(module).second)
                        modules.push_back(module);
            }
            if (!keep)
                continue;
            rewritten += line.substr(position);
            out.push_back(rewritten);
        }
        if (modules.empty() || out.empty())
            return out;
        // After the version line, which a leading comment may push down;
        // after the first line when there is none.
        std::size_t after = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (MDLModuleParser::isVersionLine(out[i])) {
                after = i;
                break;
            }
        }
        std::vector<std::string> inserted{std::string()};
        for (auto module = modules.rbegin(); module != modules.rend(); ++module)
            inserted.push_back("import " + *module + "::*;");
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(after) + 1, inserted.begin(), inserted.end());
        return out;
    }
    std::string name() const override { return "NotExportableAnnotations"; }
};

class PostProcessCleanAnnotations final : public MDLModuleSaver::PostProcess
{
public:
    Result run(const std::string&, const std::vector<std::string>& lines) override
    {
        static const char* const empty[] = {
            "::anno::in_group(\"\")",        "::anno::in_group(\"\",\"\")", "::anno::in_group(\"\",\"\",\"\")",
            "::anno::description(\"\")",     "::anno::author(\"\")",        "::anno::display_name(\"\")",
            "::anno::copyright_notice(\"\")", "::anno::key_words(string[]())"};
        std::vector<std::string> out;
        out.reserve(lines.size());
        for (const std::string& line : lines) {
            const std::string trimmed = trim(line);
            bool dropped = false;
            for (const char* annotation : empty)
                if (startsWith(trimmed, annotation))
                    dropped = true;
            if (dropped)
                continue;
            if (startsWith(trimmed, "::anno::in_group(")) {
                std::string kept = line;
                replaceEvery(kept, ",\"\",\"\")", ")");
                replaceEvery(kept, ",\"\")", ")");
                out.push_back(kept);
                continue;
            }
            out.push_back(line);
        }
        return removeEmptiedBlocks(std::move(out));
    }
    std::string name() const override { return "CleanAnnotations"; }

private:
    /// With an index i from 0 on, as long as a line follows the i-th: an
    /// opening line followed by a closing one loses its "[[" and the other
    /// its "]]"; the closing line, then the opening one, is removed when
    /// left blank; then i grows by one. The removals are replayed on a read
    /// position instead of erasing from the list: the line that comes to
    /// stand at i is final.
    static std::vector<std::string> removeEmptiedBlocks(std::vector<std::string> lines)
    {
        std::vector<std::string> out;
        out.reserve(lines.size());
        std::size_t r = 0;
        while (r + 1 < lines.size()) {
            std::string& a = lines[r];
            std::string& b = lines[r + 1];
            if (!opensBlock(a) || !closesBlock(b)) {
                out.push_back(std::move(a));
                ++r;
                continue;
            }
            cutBlockPair(a, b);
            const bool dropB = isBlank(b);
            const bool dropA = isBlank(a);
            if (!dropA) {
                out.push_back(std::move(a));
                r += dropB ? 2 : 1;
            } else if (!dropB) {
                out.push_back(std::move(b));
                r += 2;
            } else if (r + 2 < lines.size()) {
                out.push_back(std::move(lines[r + 2]));
                r += 3;
            } else {
                r += 2;
            }
        }
        for (; r < lines.size(); ++r)
            out.push_back(std::move(lines[r]));
        return out;
    }
};

class PostProcessMoveTextures final : public MDLModuleSaver::PostProcess
{
public:
    Result run(const std::string& modulePath, const std::vector<std::string>& lines) override
    {
        std::string moduleDir;
        std::string base;
        std::string textureDir;
        getAbsoluteDirPath(modulePath, moduleDir);
        // The folder is named after the whole file name without its
        // extension: modules "wood.v1.mdl" and "wood.v2.mdl" of one folder
        // keep their textures apart.
        base = QFileInfo(QString::fromStdString(modulePath)).completeBaseName().toStdString();
        getAbsoluteFilePath(moduleDir, base, textureDir);
        makePath(textureDir);
        const QString workingFolder = QDir::cleanPath(QString::fromStdString(moduleDir));
        const QString textureFolder = QDir::cleanPath(QString::fromStdString(textureDir));

        // Source path to the file name it got in the texture folder, and the
        // names taken: distinct files keep distinct names.
        std::unordered_map<std::string, std::string> moved;
        std::unordered_set<std::string> taken;
        std::unordered_map<std::string, int> tried; // file name to the next number to try
        if (lines.empty())
            return lines;
        // The references are found in the whole text: a constructor, its
        // parenthesis and its path may stand on lines of their own.
        using References = Ptv::Platform::MdlResourceReferences;
        const auto sourceOf = [&moduleDir](const References::Reference& reference) {
            std::string source;
            if (reference.path.empty() || !getAbsoluteFilePath(moduleDir, reference.path, source))
                return std::string();
            return QDir::cleanPath(QString::fromStdString(source)).toStdString();
        };
        const auto moves = [](const References::Reference& reference) {
            return reference.kind == References::Kind::Texture2d && !reference.path.empty();
        };
        // Every file a reference names: a moved texture replaces none of
        // them. The files that references of other kinds name stay where
        // they are, copied but not removed, as those references are kept.
        const std::string text = joinLines(lines);
        Sources sources;
        for (const References::Reference& reference : References::find(text)) {
            const std::string source = sourceOf(reference);
            if (source.empty())
                continue;
            sources.named.insert(source);
            if (!moves(reference))
                sources.kept.insert(source);
        }
        // A texture that cannot be copied fails the pass: no further one is
        // moved, and the text names the files where they are.
        std::string failure;
        const std::string rewritten = References::rewrite(
            text, [&](const References::Reference& reference) -> std::optional<std::string> {
                if (!moves(reference) || !failure.empty())
                    return std::nullopt;
                const std::string source = sourceOf(reference);
                if (source.empty())
                    return std::nullopt;
                std::string file;
                const auto known = moved.find(source);
                if (known != moved.end()) {
                    file = known->second;
                } else {
                    file = moveTexture(source, textureFolder, workingFolder, sources, taken, tried, failure);
                    if (file.empty())
                        return std::nullopt;
                    moved.emplace(source, file);
                }
                return "./" + base + "/" + file;
            });
        if (!failure.empty())
            return Result::failed(splitLines(rewritten), failure);
        return splitLines(rewritten);
    }
    std::string name() const override { return "MoveTextures"; }

private:
    /// The files the module's references name (absolute, cleaned), and
    /// those of them that must stay where they are.
    struct Sources
    {
        std::unordered_set<std::string> named;
        std::unordered_set<std::string> kept;
    };

    /// Copies the source into the texture folder under a name not taken
    /// yet nor naming another file a reference names, and removes it when
    /// it lies in the working folder and is not to be kept; the name, or
    /// empty when nothing was copied. A source that is no regular file
    /// (none is there) is left, its reference kept; a copy of one that
    /// fails gives `failure` its reason.
    static std::string moveTexture(const std::string& source, const QString& textureFolder,
                                   const QString& workingFolder, const Sources& sources,
                                   std::unordered_set<std::string>& taken, std::unordered_map<std::string, int>& tried,
                                   std::string& failure)
    {
        const QFileInfo info(QString::fromStdString(source));
        if (!info.isFile())
            return std::string();
        const QString fileName = info.fileName();
        if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
            return std::string();
        // A texture already in the folder keeps its name; any other takes
        // the first name that neither a moved texture nor a referenced file
        // has there, the numbers tried for its name kept.
        const std::string folderPrefix = textureFolder.toStdString() + '/';
        const std::string ownName = fileName.toStdString();
        const QString candidate = QString::fromStdString(
            folderPrefix + ownName == source && taken.count(ownName) == 0
                ? ownName
                : makeDistinctFileName(
                      ownName,
                      [&](const std::string& name) {
                          return taken.count(name) > 0 || sources.named.count(folderPrefix + name) > 0;
                      },
                      tried));
        const QString target = QDir(textureFolder).filePath(candidate);
        // The name is a file name alone: the target stays in the folder.
        if (QFileInfo(target).absolutePath() != textureFolder)
            return std::string();
        const std::string targetPath = target.toStdString();
        if (targetPath != source) {
            // A file at the name is replaced only once the copy is whole: a
            // copy that fails leaves it, and the reference names the source.
            std::string reason;
            if (!copyFileOver(source, targetPath, &reason)) {
                failure = "cannot copy the texture '" + source + "' to '" + targetPath + "': " + reason;
                return std::string();
            }
            // Files outside the working folder belong to the user: copied,
            // never removed.
            if (liesInside(source, workingFolder.toStdString()) && sources.kept.count(source) == 0)
                removeFile(source); // file door: texture-pass
        }
        taken.insert(candidate.toStdString());
        return candidate.toStdString();
    }
};

class PostProcessRemoveEmptyAnnotationsBlock final : public MDLModuleSaver::PostProcess
{
public:
    Result run(const std::string&, const std::vector<std::string>& lines) override
    {
        std::vector<std::string> out;
        out.reserve(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i + 1 < lines.size() && opensBlock(lines[i]) && closesBlock(lines[i + 1])) {
                std::string open = lines[i];
                std::string close = lines[i + 1];
                cutBlockPair(open, close);
                out.push_back(open);
                out.push_back(close);
                ++i;
                continue;
            }
            out.push_back(lines[i]);
        }
        return out;
    }
    std::string name() const override { return "RemoveEmptyAnnotationsBlock"; }
};

class PostProcessEmbedImports final : public MDLModuleSaver::PostProcess
{
public:
    PostProcessEmbedImports(ImportResolver resolver, std::string rootPackage)
        : m_resolver(std::move(resolver)), m_rootPackage(std::move(rootPackage))
    {
    }
    Result run(const std::string&, const std::vector<std::string>& lines) override
    {
        auto parser = std::make_shared<MDLModuleParser>(lines);
        ImportRegistry registry(m_resolver);
        const auto root = registry.buildImportTree(parser);
        if (!root)
            return lines;
        std::vector<std::string> out;
        std::string failure;
        if (!root->embed(out, registry, m_rootPackage, &failure))
            return failure.empty() ? Result(lines) : Result::failed(lines, failure);
        return out;
    }
    std::string name() const override { return "EmbedImports"; }

private:
    ImportResolver m_resolver;
    std::string m_rootPackage;
};

} // namespace

bool opensBlock(const std::string& line)
{
    const std::string trimmed = trim(line);
    return trimmed.size() >= 2 && trimmed.find("[[") == trimmed.size() - 2;
}

bool closesBlock(const std::string& line)
{
    return startsWith(trim(line), "]]");
}

PassPtr makeNotExportableAnnotations() { return std::make_shared<PostProcessNotExportableAnnotations>(); }
PassPtr makeCleanAnnotations() { return std::make_shared<PostProcessCleanAnnotations>(); }
PassPtr makeMoveTextures() { return std::make_shared<PostProcessMoveTextures>(); }
PassPtr makeRemoveEmptyAnnotationsBlock() { return std::make_shared<PostProcessRemoveEmptyAnnotationsBlock>(); }
PassPtr makeEmbedImports(ImportResolver resolver, std::string rootPackage)
{
    return std::make_shared<PostProcessEmbedImports>(std::move(resolver), std::move(rootPackage));
}

} // namespace Ptv::IRay::SaverPasses
