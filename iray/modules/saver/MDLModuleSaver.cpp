#include "iray/modules/saver/MDLModuleSaver.h"

#include "iray/modules/MDLFiles.h"
#include "iray/modules/MDLModule.h"
#include "iray/modules/saver/MDLModuleParser.h"
#include "iray/modules/saver/ModuleTextFile.h"
#include "iray/modules/saver/PostProcessPasses.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/LogMgr.h"
#include "iray/runtime/TextTrim.h"
#include "iray/types/MDLNames.h"
#include "iray/types/MDLString.h"
#include "iray/types/MDLText.h"
#include "iray/types/MDLTypeString.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>

#include <sys/stat.h>

#include "core/FileDoor.h"
#include "core/FileDoorQt.h"
#include "core/FileTree.h"
#include "core/InputFile.h"
#include "core/OutputFile.h"

namespace Ptv::IRay {

namespace {

/// Copies the source file's bytes into a new file beside the target (the
/// file a link there names), every byte on disk, ready to replace the
/// target; false, nothing left, on failure.
bool stageFile(const QString& source, const QString& target, Ptv::Core::OutputFile& staged)
{
    Ptv::Core::InputFile in;
    std::string reason;
    return in.open(Ptv::Core::FileDoorQt::encodedPath(source), reason)
        && staged.open(Ptv::Core::FileDoorQt::encodedPath(target), reason) && staged.writeFrom(in, reason)
        && staged.finish(reason);
}

/// Whether a line has the shape of a version line, "mdl" and a number of
/// two parts or more, whatever those parts hold; "mdl 1;" has not and is
/// an ordinary line.
bool looksLikeVersionLine(const std::string& line)
{
    const std::string text = trimmedWithSpaces(line);
    if (!text.starts_with("mdl "))
        return false;
    const std::vector<std::string> parts = splitString(text, ' ');
    return parts.size() >= 2 && splitString(parts[1], '.').size() >= 2;
}

/// A version line whose numbers cannot be read.
bool hasMalformedVersionLine(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) {
        if (looksLikeVersionLine(line) && !MDLModuleParser::isVersionLine(line))
            return true;
    }
    return false;
}

/// What one save makes beside its target: the target's folders that were
/// missing, made as the save starts, and the working folder. The working
/// folder goes when the scope ends, however the save ends (a pass that
/// throws included); unless the save went through, the folders made for
/// the target go too, those left empty: a failed save leaves the target's
/// place as it found it. Which folders the save made is known where it made
/// them, so that a folder another process makes at one of those names
/// meanwhile (or puts things into) stays with what it holds. The working
/// folder is held from its making and removed where it is: a folder or a
/// link put at its name is left.
class SaveLeftovers
{
public:
    /// Makes the folder of the target and those above it that are missing,
    /// through no link below the folders that were there (their links
    /// resolved first).
    explicit SaveLeftovers(const std::string& target)
    {
        std::string folder;
        if (!getAbsoluteDirPath(target, folder))
            return;
        m_folder = Ptv::Core::FileTree::resolveThroughExisting(
            Ptv::Core::FileDoorQt::encodedPath(QDir::cleanPath(QString::fromStdString(folder))));
        Ptv::Core::FileDoor::Folder made;
        std::string reason;
        m_folderMade = made.make(m_folder, m_madeFolder, reason);
    }
    SaveLeftovers(const SaveLeftovers&) = delete;
    SaveLeftovers& operator=(const SaveLeftovers&) = delete;
    ~SaveLeftovers()
    {
        std::string reason;
        if (m_working.isOpen())
            Ptv::Core::FileTree::remove(m_working, m_workingFolder, reason);
        if (!m_kept)
            Ptv::Core::FileDoor::removeMadeFolders(m_folder, m_madeFolder);
    }

    /// Whether the target's folder is there, made where it was missing.
    bool folderMade() const { return m_folderMade; }
    /// The working folder, just made: from now on it is held, and removed
    /// at the end in the folder made, whatever is put at its name meanwhile
    /// (another folder, a link).
    void setWorkingFolder(const std::string& folder)
    {
        m_workingFolder =
            Ptv::Core::FileTree::resolveThroughExisting(Ptv::Core::FileDoorQt::encodedPath(QString::fromStdString(folder)));
        std::string reason;
        m_working.open(m_workingFolder, reason);
    }
    /// Whether the working folder's path still names the folder the save
    /// made (not another one a link put in its place).
    bool workingFolderIntact() const { return m_working.standsAt(m_workingFolder); }
    /// The save went through: the target's folders stay.
    void keep() { m_kept = true; }

private:
    std::string m_folder;
    Ptv::Core::FileDoor::MadeFolders m_madeFolder;
    bool m_folderMade = false;
    std::string m_workingFolder;
    Ptv::Core::FileDoor::Folder m_working;
    bool m_kept = false;
};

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
    // Whatever step fails, nothing of the save stays beside the target.
    SaveLeftovers leftovers(path);
    const std::string tempFile = leftovers.folderMade() ? makeTemporaryFilePath(path) : std::string();
    if (tempFile.empty()) {
        log("Fail to generate temporary directory: " + path, 1);
        return false;
    }
    std::string tempFolder;
    getAbsoluteDirPath(tempFile, tempFolder);
    leftovers.setWorkingFolder(tempFolder);
    if (!module->save(tempFile))
        return false;
    std::string processFailure;
    if (!processWorkingCopy(tempFile, &processFailure)) {
        log("Fail to process the exported module: " + path + ": " + processFailure, 1);
        return false;
    }
    // A working folder exchanged during the save (its folder replaced by
    // a link) is no longer the save's: nothing is taken from it, nor removed.
    if (!leftovers.workingFolderIntact()) {
        log("Fail to save the module to '" + path + "': its working folder was replaced", 1);
        return false;
    }
    std::string why;
    if (transferTemporaryFolder(tempFile, path, &why)) {
        leftovers.keep();
        return true;
    }
    log("Fail to save the module to '" + path + "': " + why, 1);
    return false;
}

MDLModuleSaver::PostProcess::Result MDLModuleSaver::PostProcess::Result::failed(std::vector<std::string> output,
                                                                               std::string reason)
{
    Result result(std::move(output));
    result.failure = std::move(reason);
    return result;
}

bool MDLModuleSaver::processWorkingCopy(const std::string& workingFile, std::string* failure) const
{
    const auto fail = [failure](const std::string& why) {
        if (failure)
            *failure = why;
        return false;
    };
    ModuleTextFile file(workingFile);
    // An unreadable copy or a version line that cannot be read would end as
    // a broken module over the target: refused before any pass runs.
    if (!file.isRead()) {
        file.write();
        return fail("cannot read the working copy '" + workingFile + "'");
    }
    if (hasMalformedVersionLine(file.lines)) {
        file.write();
        return fail("the version line of '" + workingFile + "' cannot be read");
    }
    for (const PassList& list : m_passes) {
        for (const auto& pass : list) {
            PostProcess::Result result = pass->run(workingFile, file.lines);
            file.lines = std::move(result.lines);
            // The text as far as the pass got stays in the working copy,
            // which the failed save then takes back.
            if (!result.done()) {
                file.write();
                return fail(pass->name() + ": " + *result.failure);
            }
        }
    }
    if (!file.write())
        return fail("cannot write the working copy '" + workingFile + "'");
    return true;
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
    // Any entry of the name is passed over (a stray file as well as a
    // folder), and so is the target itself when it bears the name.
    std::string target;
    getAbsoluteFilePath(folder, fileName, target);
    const auto taken = [&target](const std::string& candidate) {
        const QFileInfo entry(QString::fromStdString(candidate));
        return entry.exists() || entry.isSymLink() || candidate == target;
    };
    if (!makePath(folder))
        return std::string();
    // The working folder is made by a call that fails when the name is
    // taken, so two saves into one folder at one moment never share one
    // (the later would remove the other's when it ends).
    std::string candidate = base;
    for (int n = 0;; ++n) {
        if (!taken(candidate)) {
            if (::mkdir(candidate.c_str(), 0777) == 0) // file door: module-saver-folders
                break;
            if (errno != EEXIST)
                return std::string();
        }
        candidate = base + "_" + std::to_string(n);
    }
    std::string result;
    if (!getAbsoluteFilePath(candidate, fileName, result))
        return std::string();
    return result;
}

bool MDLModuleSaver::transferTemporaryFolder(const std::string& tempFile, const std::string& target,
                                            std::string* failure)
{
    const auto fail = [failure](const std::string& why) {
        if (failure)
            *failure = why;
        return false;
    };
    if (tempFile.empty() || target.empty())
        return fail("no working file or no target");
    std::string sourceFolderText;
    std::string targetFolderText;
    if (!getAbsoluteDirPath(tempFile, sourceFolderText) || !getAbsoluteDirPath(target, targetFolderText))
        return fail("no folder for '" + target + "'");
    const QString sourceFolder = QDir::cleanPath(QString::fromStdString(sourceFolderText));
    const QString targetFolder = QDir::cleanPath(QString::fromStdString(targetFolderText));
    const QString moduleFile = QFileInfo(QString::fromStdString(tempFile)).fileName();
    // The working folder is held from here: it is removed at the end where
    // it is, whatever is put at its name meanwhile.
    const std::string workingPath =
        Ptv::Core::FileTree::resolveThroughExisting(Ptv::Core::FileDoorQt::encodedPath(sourceFolder));
    Ptv::Core::FileDoor::Folder working;
    std::string holdReason;
    if (!working.open(workingPath, holdReason))
        return fail(holdReason);

    // Every file of the working folder, the module itself last.
    // Links are not followed, nor copied.
    QStringList files;
    Ptv::Core::FileTree::WalkOptions walkOptions;
    walkOptions.followLinks = false;
    // A folder of it that cannot be listed would leave its files out of a
    // save answered true.
    if (!Ptv::Core::FileTree::walk(Ptv::Core::FileDoorQt::encodedPath(sourceFolder), walkOptions,
                                   [&files](const Ptv::Core::FileTree::Entry& entry) {
                                       if (entry.kind == Ptv::Core::FileTree::Kind::File && !entry.link)
                                           files << Ptv::Core::FileDoorQt::decodedPath(entry.relative);
                                       return Ptv::Core::FileTree::Step::Go;
                                   })) {
        std::string removeReason;
        Ptv::Core::FileTree::remove(working, workingPath, removeReason);
        return fail("cannot list every file of the working folder '" + workingPath + "'");
    }
    std::sort(files.begin(), files.end(), [&](const QString& a, const QString& b) {
        if ((a == moduleFile) != (b == moduleFile))
            return b == moduleFile;
        return a < b;
    });

    // First every file is written beside its target, then each replaces
    // its target. A failure before the replacing removes what this
    // transfer wrote and leaves the target folder as it was.
    std::vector<std::pair<Ptv::Core::OutputFile, QString>> staged; // staged file, target
    // For each file's folder, the outermost folder made for it (empty: none).
    std::vector<std::pair<std::string, Ptv::Core::FileDoor::MadeFolders>> madeFolders;
    std::string why;
    for (const QString& relative : files) {
        const QString destination = QDir::cleanPath(QDir(targetFolder).filePath(relative));
        if (!liesInside(destination.toStdString(), targetFolder.toStdString())) {
            why = "'" + relative.toStdString() + "' lies outside '" + targetFolder.toStdString() + "'";
            break;
        }
        const QFileInfo existing(destination);
        if ((existing.exists() || existing.isSymLink()) && !existing.isFile()) {
            why = "'" + destination.toStdString() + "' is not a file";
            break;
        }
        // Made through no link below the folders that were there, each
        // noted where it is made: a failure takes back the ones this
        // transfer made, not one another process made at their names.
        const std::string folder = Ptv::Core::FileTree::resolveThroughExisting(
            Ptv::Core::FileDoorQt::encodedPath(QFileInfo(destination).absolutePath()));
        Ptv::Core::FileDoor::Folder held;
        Ptv::Core::FileDoor::MadeFolders made;
        std::string reason;
        const bool madeAll = held.make(folder, made, reason);
        madeFolders.emplace_back(folder, made);
        if (!madeAll) {
            why = reason;
            break;
        }
        Ptv::Core::OutputFile part;
        if (!stageFile(QDir(sourceFolder).filePath(relative), destination, part)) {
            why = "cannot write '" + destination.toStdString() + "'";
            break;
        }
        staged.emplace_back(std::move(part), destination);
    }
    bool result = why.empty();
    for (auto& [part, destination] : staged) {
        if (!result) {
            part.discard();
            continue;
        }
        std::string reason;
        if (!part.commit(reason)) {
            why = "cannot replace '" + destination.toStdString() + "': " + reason;
            result = false;
        }
    }
    // Folders this transfer made go again when they stayed empty (a failed
    // replacement leaves the files replaced before it).
    if (!result) {
        for (auto folder = madeFolders.crbegin(); folder != madeFolders.crend(); ++folder)
            Ptv::Core::FileDoor::removeMadeFolders(folder->first, folder->second);
    }
    std::string removeReason;
    Ptv::Core::FileTree::remove(working, workingPath, removeReason);
    return result ? true : fail(why);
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
    // The next number to try after each identifier: a name gets one
    // suffix at most, and the numbers an identifier was given or found
    // taken are not tried again, so that the fixing costs no more than a
    // look-up per name and per name found taken.
    std::unordered_map<std::string, std::uint64_t> nextNumber;
    for (std::string& name : names) {
        const std::string identifier = makeMaterialIdentifier(name);
        const auto others = [&](const std::string& text) {
            const auto found = bearing.find(text);
            const int count = found == bearing.end() ? 0 : found->second;
            return count - (text == name ? 1 : 0);
        };
        std::string candidate = identifier;
        if (others(candidate) > 0) {
            std::uint64_t& number = nextNumber.try_emplace(identifier, 1).first->second;
            do
                candidate = identifier + "_" + std::to_string(number++);
            while (others(candidate) > 0);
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
