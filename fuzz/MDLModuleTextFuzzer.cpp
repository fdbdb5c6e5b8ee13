// Fuzz target of the MDL module text that the module saver reads and
// rewrites. The input is one or more module texts: the first is the root
// module, each line "//@ name" starts the module "::ptv::name", written to
// a file that the embedding pass finds. The line scanner reads each text
// and rewrites its definitions (annotation added, export dropped, renamed),
// and the rewritten text is read again; then the root text goes through
// the saver's text passes: restored annotations, cleaned annotations,
// empty annotation blocks, embedded package imports. Nothing may crash or
// hang. The texture move is left out: it copies the files the text names,
// and its input is the text the saver wrote with the renderer's own paths.
// A module is a file: a name whose file the folder cannot hold (longer than
// a file name may be) names no module the saver can meet, and is left out.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "iray/modules/saver/ImportRegistry.h"
#include "iray/modules/saver/MDLModuleParser.h"
#include "iray/modules/saver/PostProcessPasses.h"

namespace {

using Ptv::IRay::ImportResolver;
using Ptv::IRay::MDLModuleParser;
using Ptv::IRay::ResolvedImport;
using Lines = std::vector<std::string>;

struct MDLTextContext
{
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<QTemporaryDir> folder;
    /// The longest file name the folder holds, in bytes.
    std::size_t longestFileName = 255;
};

MDLTextContext* mdlTextContext = nullptr;

/// Reads the lines, walks what the scanner found and rewrites each
/// definition; the rewritten lines are read again.
void mdlTextScan(const Lines& lines, bool rewrite)
{
    auto parser = std::make_shared<MDLModuleParser>(lines);
    parser->parse();
    std::size_t total = parser->versions().size() + parser->imports().size();
    for (const auto& import : parser->imports())
        total += parser->findImport(import->module) != nullptr;
    const auto& definitions = parser->definitions();
    for (std::size_t i = 0; i < definitions.size() && i < 64; ++i) {
        const auto& definition = definitions[i];
        total += parser->findDefinition(definition->name) != nullptr;
        total += parser->isReferenced(*definition);
        std::vector<std::shared_ptr<MDLModuleParser::DefinitionDesc>> referencing;
        parser->referencingDefinitions(*definition, referencing);
        total += referencing.size();
        if (!rewrite)
            continue;
        for (const auto& copy : {definition->withAnnotation("::anno::hidden()"), definition->withoutExport(),
                                 definition->withName(definition->name + "_renamed")}) {
            if (copy)
                mdlTextScan(copy->lines, false);
        }
    }
    if (total == std::size_t(-1))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    mdlTextContext = new MDLTextContext;
    mdlTextContext->application = std::make_unique<QCoreApplication>(*argc, *argv);
    mdlTextContext->folder = std::make_unique<QTemporaryDir>();
    if (!mdlTextContext->folder->isValid())
        std::abort();
    const long longest = pathconf(QFile::encodeName(mdlTextContext->folder->path()).constData(), _PC_NAME_MAX);
    if (longest > 0)
        mdlTextContext->longestFileName = std::size_t(longest);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The modules of the input, the root first.
    std::vector<std::pair<std::string, Lines>> modules(1);
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string line = input.substr(start, end - start);
        if (line.rfind("//@ ", 0) == 0 && modules.size() < 8)
            modules.emplace_back(line.substr(4), Lines());
        else
            modules.back().second.push_back(line);
        start = end + 1;
    }

    const QDir folder(mdlTextContext->folder->path());
    std::map<std::string, ResolvedImport> resolvable;
    for (std::size_t i = 1; i < modules.size(); ++i) {
        const std::string& name = modules[i].first;
        if (name.empty() || name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
            continue;
        const std::string fileName = name + ".mdl";
        if (fileName.size() > mdlTextContext->longestFileName)
            continue; // no module file can have that name
        const QString path = folder.filePath(QString::fromStdString(fileName));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        for (const std::string& line : modules[i].second)
            file.write((line + "\n").c_str());
        resolvable["::ptv::" + name] = {"mdl::ptv::" + name, path.toStdString()};
    }
    const ImportResolver resolver = [&resolvable](const std::string& module) {
        if (module == "::anno" || module == "::df" || module == "::state" || module == "::base")
            return ResolvedImport{"mdl" + module, std::string()};
        const auto found = resolvable.find(module);
        return found == resolvable.end() ? ResolvedImport() : found->second;
    };

    for (const auto& module : modules)
        mdlTextScan(module.second, true);

    namespace Passes = Ptv::IRay::SaverPasses;
    const std::string modulePath = folder.filePath(QStringLiteral("root.mdl")).toStdString();
    Lines lines = modules.front().second;
    for (const auto& pass : {Passes::makeNotExportableAnnotations(), Passes::makeCleanAnnotations(),
                             Passes::makeRemoveEmptyAnnotationsBlock(), Passes::makeEmbedImports(resolver, "mdl::ptv")})
        lines = pass->run(modulePath, lines).lines;
    mdlTextScan(lines, false);

    for (const auto& [name, resolved] : resolvable)
        QFile::remove(QString::fromStdString(resolved.fileName));
    return 0;
}
