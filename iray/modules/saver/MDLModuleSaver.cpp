#include "iray/modules/saver/MDLModuleSaver.h"

#include "iray/MDLNames.h"
#include "iray/MDLString.h"
#include "iray/MDLText.h"
#include "iray/MDLTypeString.h"
#include "iray/modules/MDLFiles.h"
#include "iray/modules/MDLModule.h"
#include "iray/modules/saver/MDLModuleParser.h"
#include "iray/modules/saver/ModuleTextFile.h"
#include "iray/modules/saver/PostProcessPasses.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace Ptv::IRay {

namespace {

/// Whether a cleaned path lies strictly inside a cleaned folder.
bool liesInside(const QString& path, const QString& folder)
{
    return path.startsWith(folder + QLatin1Char('/')) && !path.contains(QLatin1String("/../"));
}

/// Writes the source file's bytes beside the target and renames them into
/// place once every byte is on disk; the target is untouched on failure.
bool transferFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof(buffer));
        if (read < 0) {
            out.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) != read) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.size() != out.pos() || !out.flush()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool hasMalformedVersionLine(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        const std::size_t begin = line.find_first_not_of(" \t");
        if (begin == std::string::npos || line.compare(begin, 4, "mdl ") != 0)
            continue;
        if (!MDLModuleParser::isVersionLine(line))
            return true;
    }
    return false;
}

} // namespace

MDLModuleSaver::MDLModuleSaver(Context* context, bool embedImports)
    : m_context(context)
{
    m_passes[0] = {SaverPasses::makeNotExportableAnnotations(), SaverPasses::makeCleanAnnotations(),
                   SaverPasses::makeMoveTextures()};
    m_passes[1] = {SaverPasses::makeRemoveEmptyAnnotationsBlock()};
    if (embedImports)
        m_passes[1].push_back(
            SaverPasses::makeEmbedImports(ImportRegistry::contextResolver(context), toMDLDatabaseName("::ptv")));
}

void MDLModuleSaver::log(const std::string& text, int level) const
{
    if (m_context && m_context->getLogMgr())
        m_context->getLogMgr()->log(text.c_str(), nullptr, level);
}

bool MDLModuleSaver::save(const std::shared_ptr<MDLModule>& module, const std::string& path)
{
    if (!module)
        return false;
    const std::string tempFile = makeTemporaryFilePath(path);
    if (tempFile.empty()) {
        log("Fail to generate temporary directory: " + path, 1);
        return false;
    }
    // A failed export leaves the working folder with what it wrote.
    if (!module->save(tempFile))
        return false;
    std::string tempFolder;
    getAbsoluteDirPath(tempFile, tempFolder);
    if (!processWorkingCopy(tempFile)) {
        log("Fail to process the exported module: " + path, 1);
        removeRecursively(tempFolder);
        return false;
    }
    return transferTemporaryFolder(tempFile, path);
}

bool MDLModuleSaver::processWorkingCopy(const std::string& workingFile) const
{
    ModuleTextFile file(workingFile);
    // An unreadable copy or a version line that cannot be read would end as
    // a broken module over the target: refused before any pass runs.
    if (!file.isRead() || hasMalformedVersionLine(file.lines)) {
        file.write();
        return false;
    }
    for (const PassList& list : m_passes)
        for (const auto& pass : list)
            file.lines = pass->run(workingFile, file.lines);
    return file.write();
}

std::string MDLModuleSaver::makeTemporaryFilePath(const std::string& path)
{
    if (path.empty())
        return std::string();
    std::string folder;
    std::string fileName;
    std::string base;
    if (!getAbsoluteDirPath(path, folder) || !getFileName(path, fileName) || fileName.empty()
        || !getAbsoluteFilePath(folder, ".temp", base))
        return std::string();
    std::string candidate = base;
    for (int n = 0; dirExists(candidate); ++n)
        candidate = base + "_" + std::to_string(n);
    if (!makePath(candidate))
        return std::string();
    std::string result;
    if (!getAbsoluteFilePath(candidate, fileName, result))
        return std::string();
    return result;
}

bool MDLModuleSaver::transferTemporaryFolder(const std::string& tempFile, const std::string& target)
{
    if (tempFile.empty() || target.empty())
        return false;
    std::string sourceFolderText;
    std::string targetFolderText;
    if (!getAbsoluteDirPath(tempFile, sourceFolderText) || !getAbsoluteDirPath(target, targetFolderText))
        return false;
    const QString sourceFolder = QDir::cleanPath(QString::fromStdString(sourceFolderText));
    const QString targetFolder = QDir::cleanPath(QString::fromStdString(targetFolderText));
    const QString moduleFile = QFileInfo(QString::fromStdString(tempFile)).fileName();

    // Every file of the working folder, the module itself last: a failure
    // leaves the previous module in place.
    QStringList files;
    QDirIterator it(sourceFolder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(sourceFolder).relativeFilePath(it.next());
    std::sort(files.begin(), files.end(), [&](const QString& a, const QString& b) {
        if ((a == moduleFile) != (b == moduleFile))
            return b == moduleFile;
        return a < b;
    });
    bool result = QDir().mkpath(targetFolder);
    for (const QString& relative : files) {
        if (!result)
            break;
        const QString destination = QDir::cleanPath(QDir(targetFolder).filePath(relative));
        if (!liesInside(destination, targetFolder)) {
            result = false;
            break;
        }
        result = QDir().mkpath(QFileInfo(destination).absolutePath())
            && transferFile(QDir(sourceFolder).filePath(relative), destination);
    }
    removeRecursively(sourceFolder.toStdString());
    return result;
}

std::string MDLModuleSaver::makeMaterialIdentifier(const std::string& name)
{
    if (name.empty())
        return "material";
    std::string identifier = spacesToUnderscores(name);
    const QChar first = QChar::fromLatin1(identifier.front());
    if (!first.isLetter())
        identifier = "material_" + identifier;
    return identifier;
}

std::string MDLModuleSaver::spacesToUnderscores(const std::string& text)
{
    return replaceChar(text, ' ', '_');
}

void MDLModuleSaver::replaceChar(std::string& text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
}

std::string MDLModuleSaver::replaceChar(const std::string& text, char from, char to)
{
    std::string copy = text;
    replaceChar(copy, from, to);
    return copy;
}

bool MDLModuleSaver::replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return false;
    bool replaced = false;
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::string::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
        replaced = true;
    }
    return replaced;
}

void MDLModuleSaver::fixMaterialNames(std::vector<std::string>& names) const
{
    // How many entries bear each name now: the test "another entry bears
    // the candidate" is a hash look-up.
    std::unordered_map<std::string, int> bearing;
    for (const std::string& name : names)
        ++bearing[name];
    for (std::string& name : names) {
        std::string candidate = makeMaterialIdentifier(name);
        const auto others = [&](const std::string& text) {
            const auto found = bearing.find(text);
            const int count = found == bearing.end() ? 0 : found->second;
            return count - (text == name ? 1 : 0);
        };
        for (int n = 0;; ++n) {
            if (n > 0)
                candidate += "_" + std::to_string(n);
            if (others(candidate) <= 0)
                break;
        }
        if (candidate == name)
            continue;
        log("Fix material name from '" + name + "' to '" + candidate + "'", 1);
        --bearing[name];
        ++bearing[candidate];
        name = candidate;
    }
}

std::vector<AnnotationRecord> MDLModuleSaver::wrapNotExportableAnnotations(
    Context* context, const std::vector<AnnotationRecord>& records)
{
    std::vector<AnnotationRecord> out;
    out.reserve(records.size());
    for (const AnnotationRecord& record : records) {
        if (isAnnotationAccepted(context, record)) {
            out.push_back(record);
            continue;
        }
        AnnotationRecord wrapped;
        wrapped.name = toMDLDatabaseName("anno::unused(string)");
        wrapped.arguments.push_back(
            {"description", MDLString::create(MDLTypeString::create(), "BA_" + toBase64(annotationToMDLText(record)))});
        out.push_back(std::move(wrapped));
    }
    return out;
}

std::string MDLModuleSaver::doubleToText(double value, int precision)
{
    return formatNumber(value, precision);
}

} // namespace Ptv::IRay
