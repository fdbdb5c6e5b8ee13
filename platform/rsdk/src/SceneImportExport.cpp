// The import and export APIs: scenes in the stand-in's own text format (see
// ImportExport.h).

#include "core/FileDoor.h"
#include "core/InputFile.h"
#include "platform/MdlResourceReferences.h"
#include "platform/rsdk/ImportExport.h"
#include "platform/rsdk/TypedData.h"
#include "platform/rsdk/src/MdlElements.h"
#include "platform/rsdk/src/Object.h"
#include "platform/rsdk/src/SdkFiles.h"
#include "platform/rsdk/src/SceneComponents.h"
#include "platform/rsdk/src/SceneKinds.h"
#include "platform/rsdk/src/Transaction.h"

#include <cerrno>
#include <deque>
#include <filesystem>
#include <locale>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_set>
#include <vector>

namespace rsdk::impl {

namespace {

class StringValue final : public Object<IString>
{
public:
    explicit StringValue(std::string value) : m_value(std::move(value)) {}
    const char* get_type_name() const override { return "String"; }
    const char* get_c_str() const override { return m_value.c_str(); }
    void set_c_str(const char* value) override { m_value = value ? value : ""; }

private:
    std::string m_value;
};

/// Error number and messages of an import or export.
struct Outcome
{
    std::uint32_t error = 0;
    std::vector<std::string> messages;
    void fail(std::uint32_t number, std::string message)
    {
        error = number;
        messages.push_back(std::move(message));
    }
};

class ImportResult final : public Object<IImport_result>
{
public:
    Outcome outcome;
    std::optional<std::string> rootgroup;
    std::optional<std::string> options;
    std::optional<std::string> cameraInstance;
    std::vector<std::string> elements;

    std::uint32_t get_error_number() const override { return outcome.error; }
    std::size_t get_messages_length() const override { return outcome.messages.size(); }
    const char* get_message(std::size_t index) const override
    {
        return index < outcome.messages.size() ? outcome.messages[index].c_str() : nullptr;
    }
    const char* get_rootgroup() const override { return text(rootgroup); }
    const char* get_options() const override { return text(options); }
    const char* get_camera_inst() const override { return text(cameraInstance); }
    std::size_t get_elements_length() const override { return elements.size(); }
    const char* get_element(std::size_t index) const override
    {
        return index < elements.size() ? elements[index].c_str() : nullptr;
    }

private:
    static const char* text(const std::optional<std::string>& value)
    {
        return value && !value->empty() ? value->c_str() : nullptr;
    }
};

class ExportResult final : public Object<IExport_result>
{
public:
    Outcome outcome;
    std::uint32_t get_error_number() const override { return outcome.error; }
    std::size_t get_messages_length() const override { return outcome.messages.size(); }
    const char* get_message(std::size_t index) const override
    {
        return index < outcome.messages.size() ? outcome.messages[index].c_str() : nullptr;
    }
    Message_severity get_message_severity(std::size_t) const override { return Message_severity::Error; }
};

/// One element read from a scene file.
struct ReadElement
{
    std::string name;
    std::shared_ptr<ElementData> data;
};

/// The longest line a scene file may hold (a mesh's points are one line).
constexpr std::size_t MaxSceneLineLength = std::size_t(64) << 20;

/// Reads the scene text; false with a message in the result for the first
/// line that does not fit, is longer than the longest line, or cannot be
/// read.
bool readScene(Ptv::Core::InputFile& in, const std::string& path, ImportResult& result, std::vector<ReadElement>& elements)
{
    std::string line;
    std::size_t number = 0;
    const auto fail = [&](const std::string& reason) {
        result.outcome.fail(6, "line " + std::to_string(number) + ": " + reason);
        return false;
    };
    // The next line into `line`; false at the end, and false with the
    // failure in the result for a line too long or a failed read.
    bool failed = false;
    const auto next = [&] {
        const Ptv::Core::InputFile::Line read = in.readLine(MaxSceneLineLength, line);
        if (read == Ptv::Core::InputFile::Line::Read) {
            ++number;
            return true;
        }
        if (read == Ptv::Core::InputFile::Line::TooLong) {
            ++number;
            failed = true;
            fail("a line longer than " + std::to_string(MaxSceneLineLength) + " bytes");
        } else if (read == Ptv::Core::InputFile::Line::Failed) {
            failed = true;
            result.outcome.fail(4, "cannot read file '" + path + "'");
        }
        return false;
    };
    if (!next())
        return failed ? false : fail("not a scene file of this renderer");
    if (line != "rsdk-scene 1")
        return fail("not a scene file of this renderer");
    ReadElement* open = nullptr;
    while (next()) {
        SceneTokens tokens;
        std::string keyword;
        if (!tokens.parse(line))
            return fail("unterminated text");
        if (!tokens.next(keyword))
            continue;
        if (!open) {
            if (keyword == "scene") {
                std::string rootgroup, options, camera;
                if (!tokens.next(rootgroup) || !tokens.next(options) || !tokens.next(camera) || !tokens.atEnd())
                    return fail("a scene line names a root group, options and a camera instance");
                result.rootgroup = rootgroup;
                result.options = options;
                result.cameraInstance = camera;
                continue;
            }
            std::string name, type;
            if (keyword != "element" || !tokens.next(name) || !tokens.next(type) || name.empty() || !tokens.atEnd())
                return fail("an element line was expected");
            auto data = createSceneKindElement(type);
            if (!data)
                return fail("unknown element type '" + type + "'");
            elements.push_back({name, std::move(data)});
            open = &elements.back();
            continue;
        }
        if (keyword == "end") {
            if (!tokens.atEnd())
                return fail("text after 'end'");
            open = nullptr;
            continue;
        }
        if (keyword == "attr") {
            std::string name, type;
            if (!tokens.next(name) || !tokens.next(type))
                return fail("an attribute line names the attribute and its type");
            auto value = makeDataNode(type);
            if (!value)
                return fail("unknown attribute type '" + type + "'");
            if (!readSceneValue(tokens, *value) || !tokens.atEnd())
                return fail("a value that does not fit the type '" + type + "'");
            open->data->attributes.put(name, std::move(value));
            continue;
        }
        if (!static_cast<SceneKindElement&>(*open->data).readLine(keyword, tokens))
            return fail("a line the element kind does not know");
    }
    if (failed)
        return false;
    if (open)
        return fail("the file ends inside an element");
    return true;
}

bool listsElements(const IMap* options)
{
    const auto node = dataNodeOf(options);
    const auto flag = node ? node->entry("list_elements") : nullptr;
    return flag && flag->kind == DataNode::Kind::Boolean && flag->number != 0.0;
}

class ImportApi final : public Object<IImport_api>
{
public:
    const IString* convert_filename_to_uri(const char* filename) const override
    {
        return filename ? new StringValue(uriOfPath(filename)) : nullptr;
    }
    const IImport_result* import_elements(ITransaction* transaction, const char* uri, const IMap* options,
                                          const IInterface*) const override
    {
        auto* result = new ImportResult();
        Transaction* own = transactionOf(transaction);
        std::string path;
        if (!own || !own->is_open() || !uri || !pathOfUri(uri, path)) {
            result->outcome.fail(4, "cannot read '" + std::string(uri ? uri : "") + "'");
            return result;
        }
        Ptv::Core::InputFile in;
        std::string reason;
        if (!in.open(path, reason)) {
            result->outcome.fail(4, reason);
            return result;
        }
        std::vector<ReadElement> elements;
        if (!readScene(in, path, *result, elements))
            return result;
        const bool list = listsElements(options);
        for (ReadElement& element : elements) {
            if (list)
                result->elements.push_back(element.name);
            own->storeOwn(element.name, std::move(element.data));
        }
        return result;
    }
};

void writeElement(std::ostream& out, const std::string& name, const SceneKindElement& element)
{
    out << "element " << quoteSceneText(name) << " " << element.typeName() << "\n";
    for (const auto& [attribute, value] : element.attributes.all()) {
        out << "attr " << quoteSceneText(attribute) << " " << value->typeName << " ";
        writeSceneValue(out, *value);
        out << "\n";
    }
    element.writeLines(out);
    out << "end\n";
}

/// The largest module source the export copies, as the import reads.
constexpr std::uint64_t MaxModuleSourceSize = std::uint64_t(64) << 20;

/// The source text of a module file, read whole; false when it is no
/// longer a regular file, is too large or cannot be read.
bool readModuleSource(const std::string& fileName, std::string& text)
{
    std::string reason;
    return readSdkFile(fileName, MaxModuleSourceSize, text, reason);
}

using Ptv::Core::FileDoor::Folder;

/// What an export made that was not there before (files it put where
/// nothing was, each with the identity it was placed with, noted right
/// before it was placed, and the folders it made, each noted where it was
/// made), below the folder it exports into, held from the export's start:
/// removed again there when the export fails (a file only while it is
/// still the file written, a folder only once empty), so that a failed
/// export adds nothing, takes nothing another process put there meanwhile,
/// not even at a name it wrote, and nothing of what stands at the folder's
/// name if it was exchanged.
class ExportLeftovers
{
public:
    ExportLeftovers(const Folder& folder, std::string shown)
        : m_folder(folder)
        , m_shown(std::move(shown))
    {
    }
    ExportLeftovers(const ExportLeftovers&) = delete;
    ExportLeftovers& operator=(const ExportLeftovers&) = delete;
    ~ExportLeftovers()
    {
        if (m_kept)
            return;
        std::string reason;
        for (auto file = m_files.rbegin(); file != m_files.rend(); ++file)
            Ptv::Core::FileDoor::removeFileBelowIf(m_folder, m_shown, file->first, file->second, reason);
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder)
            Ptv::Core::FileDoor::removeMadeFoldersBelow(m_folder, folder->first, folder->second);
    }
    /// The export went through: what it made stays.
    void keep() { m_kept = true; }
    /// A file put below the folder, at its path there, with its identity.
    void addFile(std::string relative, const Ptv::Core::FileDoor::FileIdentity& written)
    {
        m_files.emplace_back(std::move(relative), written);
    }
    /// The outermost folder made for the folder `relative`.
    void addFolder(std::string relative, Ptv::Core::FileDoor::MadeFolders made)
    {
        m_folders.emplace_back(std::move(relative), std::move(made));
    }
    const Folder& folder() const { return m_folder; }
    const std::string& shown() const { return m_shown; }

private:
    const Folder& m_folder;
    const std::string m_shown;
    std::vector<std::pair<std::string, Ptv::Core::FileDoor::FileIdentity>> m_files;
    std::vector<std::pair<std::string, Ptv::Core::FileDoor::MadeFolders>> m_folders;
    bool m_kept = false;
};

/// Where a relative resource path leads, read part by part as the file
/// system reads it: the file's place below the folder (no "." or ".."
/// left), and the folders the spelling passes through before each "..",
/// which must be folders for it to lead there. False when the path climbs
/// out of the folder or names no file.
bool spelledInside(const std::filesystem::path& relative, std::vector<std::filesystem::path>& passed,
                   std::filesystem::path& place)
{
    namespace fs = std::filesystem;
    const fs::path last = relative.filename();
    if (last.empty() || last == "." || last == "..")
        return false;
    fs::path at;
    for (const fs::path& part : relative) {
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (at.empty())
                return false;
            passed.push_back(at);
            at = at.parent_path();
            continue;
        }
        at /= part;
    }
    place = at;
    return !place.empty();
}

/// Makes the folder `relative` names below the folder exported into, with
/// the folders above it that are missing, through no link; the outermost
/// it made goes into `made`. False with the reason when it cannot.
bool makeExportFolder(const std::filesystem::path& relative, ExportLeftovers& made, std::string& reason)
{
    if (relative.empty())
        return true;
    Ptv::Core::FileDoor::MadeFolders outermost;
    const bool madeAll =
        Ptv::Core::FileDoor::makeFoldersBelow(made.folder(), made.shown(), relative.string(), outermost, reason);
    if (!outermost.outermost.empty())
        made.addFolder(relative.string(), outermost);
    return madeAll;
}

/// Copies the files of the module's relative resource paths (textures of
/// every shape, light profiles, BSDF measurements, as the shared scan of
/// MDL text finds them) from beside its source to beside the exported
/// file, at the same relative paths, as the export of a module with
/// "recurse" writes its resources: the exported text refers to them where
/// they are copied. A path is carried however it is spelled ("./a.png",
/// "sub/../a.png"): the folders it passes through are made beside the
/// exported file too, so that it leads to the copy there. Paths that climb
/// out of the folder or are absolute are left where they are, and so are
/// their references, as is a reference whose file is not beside the
/// source. What it makes goes into `made`. False with the reason when a
/// file that is there cannot be copied, or its path made to lead to the
/// copy: the exported text would name a file that is not beside it.
bool exportResources(const std::string& source, const std::string& moduleFile, ExportLeftovers& made, std::string& reason)
{
    namespace fs = std::filesystem;
    // Each file is copied once, however many references name it.
    std::unordered_set<std::string> copied;
    const fs::path fromFolder = fs::path(moduleFile).parent_path();
    for (const auto& reference : Ptv::Platform::MdlResourceReferences::find(source)) {
        const fs::path relative(reference.path);
        if (relative.empty() || relative.is_absolute() || relative.string().front() == '/')
            continue;
        std::vector<fs::path> passed;
        fs::path place;
        if (!spelledInside(relative, passed, place))
            continue;
        // The file the path names beside the source, as the file system
        // reads it.
        const fs::path from = fromFolder / relative;
        const std::string to = place.lexically_normal().string();
        std::error_code error;
        if (!fs::is_regular_file(from, error))
            continue;
        for (const fs::path& folder : passed) {
            if (!makeExportFolder(folder, made, reason))
                return false;
        }
        if (!copied.insert(to).second)
            continue;
        if (!makeExportFolder(place.parent_path(), made, reason))
            return false;
        // Where nothing is, put only where nothing appears meanwhile, and
        // then the export's own; else replaced whole (a file another
        // process put there meanwhile too), never through a FIFO or a
        // device at the target. Into the folder held through no link. A
        // look that failed tells nothing of what stands there: the export
        // fails saying so.
        bool cannotLook = false;
        const auto missing = [&made, &to, &reason, &cannotLook] {
            errno = 0;
            const Ptv::Core::FileDoor::Kind kind = Ptv::Core::FileDoor::kindBelow(made.folder(), to);
            const std::string failure = kind == Ptv::Core::FileDoor::Kind::Other ? Ptv::Core::FileDoor::lookFailure(errno)
                                                                                 : std::string();
            if (!failure.empty()) {
                reason = Ptv::Core::FileDoor::cannotLookAt(made.shown() + "/" + to, failure);
                cannotLook = true;
            }
            return kind == Ptv::Core::FileDoor::Kind::Missing;
        };
        if (missing()) {
            // Noted right before it is placed: a copy whose commit fails
            // once it stands at its name (and is not taken back) is the
            // export's own, and goes with the failed export.
            std::optional<Ptv::Core::FileDoor::FileIdentity> written;
            const auto note = [&made, &to, &written](const Ptv::Core::FileDoor::FileIdentity& identity, std::string&) {
                made.addFile(to, identity);
                written = identity;
                return true;
            };
            if (Ptv::Core::FileDoor::copyFileBelow(from.string(), made.folder(), made.shown(), to,
                                                   Ptv::Core::FileDoor::Existing::Keep, reason, note))
                continue;
            // Its own copy standing there is not replaced by one it would
            // not know to take back: the export fails.
            Ptv::Core::FileDoor::FileIdentity standing;
            if (written && Ptv::Core::FileDoor::identityBelow(made.folder(), to, standing) && standing == *written)
                return false;
            if (missing() || cannotLook)
                return false;
        }
        if (cannotLook)
            return false;
        if (!Ptv::Core::FileDoor::copyFileBelow(from.string(), made.folder(), made.shown(), to,
                                                Ptv::Core::FileDoor::Existing::Replace, reason))
            return false;
    }
    return true;
}

class ExportApi final : public Object<IExport_api>
{
public:
    const IString* convert_filename_to_uri(const char* filename) const override
    {
        return filename && *filename ? new StringValue(uriOfPath(filename)) : nullptr;
    }
    const IExport_result* export_elements(ITransaction* transaction, const char* uri, const IDynamic_array* elements,
                                          const IMap*) const override
    {
        Transaction* own = transactionOf(transaction);
        if (!own || !uri)
            return nullptr;
        auto* result = new ExportResult();
        std::string path;
        if (!pathOfUri(uri, path)) {
            result->outcome.fail(4, "cannot write '" + std::string(uri) + "'");
            return result;
        }
        const std::size_t count = elements ? elements->get_length() : 0;
        if (count == 0) {
            result->outcome.fail(7, "no element to export");
            return result;
        }
        std::string source;
        std::string moduleFile;
        for (std::size_t i = 0; i < count; ++i) {
            const Handle<const IInterface> element(elements->get_element(i));
            const auto text = queryInterface<const IString>(element.get());
            const std::string name = text && text->get_c_str() ? text->get_c_str() : "";
            const auto data = own->find(name);
            if (!data) {
                result->outcome.fail(5, "there is no element named '" + name + "'");
                return result;
            }
            const auto module = std::dynamic_pointer_cast<const ModuleElement>(data);
            if (!module || !source.empty()) {
                result->outcome.fail(6, "cannot export '" + name + "': one module per file");
                return result;
            }
            if (module->desc()->fileName.empty() || !readModuleSource(module->desc()->fileName, source)) {
                result->outcome.fail(6, "the module '" + name + "' has no source text");
                return result;
            }
            moduleFile = module->desc()->fileName;
        }
        // The resources first, the module last: a failed export leaves
        // nothing new, and no module naming files that are not beside it.
        std::string resolved;
        std::string reason;
        if (!Ptv::Core::FileDoor::resolveSaveTarget(path, resolved, reason) || !Ptv::Core::FileDoor::isSaveTarget(path)) {
            result->outcome.fail(4, "cannot write file '" + path + "'");
            return result;
        }
        // The resources go beside the module's path as given, into its
        // folder held from here to the end (its links resolved first).
        std::error_code error;
        const std::filesystem::path folderPath =
            std::filesystem::weakly_canonical(std::filesystem::absolute(path, error).parent_path(), error);
        Folder folder;
        if (error || !folder.open(folderPath.string(), reason)) {
            result->outcome.fail(4, "cannot write file '" + path + "'");
            return result;
        }
        ExportLeftovers made(folder, folderPath.string());
        if (!exportResources(source, moduleFile, made, reason)) {
            result->outcome.fail(4, "cannot export the resources of the module: " + reason);
            return result;
        }
        // A save that fails leaves nothing: the module's file is no
        // leftover of its own.
        if (!writeSdkFile(path, source, reason)) {
            result->outcome.fail(4, reason);
            return result;
        }
        made.keep();
        return result;
    }
    const IExport_result* export_scene(ITransaction* transaction, const char* uri, const char* rootgroup,
                                       const char* cameraInstance, const char* options,
                                       const IMap*) const override
    {
        Transaction* own = transactionOf(transaction);
        if (!own || !uri)
            return nullptr;
        auto* result = new ExportResult();
        std::string path;
        if (!pathOfUri(uri, path)) {
            result->outcome.fail(4, "cannot write '" + std::string(uri) + "'");
            return result;
        }
        const std::string root = rootgroup ? rootgroup : "";
        const auto group = own->find(root);
        if (!group || group->elementType() != ELEMENT_TYPE_GROUP) {
            result->outcome.fail(5, "there is no group named '" + root + "'");
            return result;
        }
        // Whole numbers too are written without the digit groups of a
        // locale made global.
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << "rsdk-scene 1\n";
        text << "scene " << quoteSceneText(root) << " " << quoteSceneText(options ? options : "") << " "
             << quoteSceneText(cameraInstance ? cameraInstance : "") << "\n";
        std::set<std::string> written;
        std::deque<std::string> pending = {options ? options : "", root, cameraInstance ? cameraInstance : ""};
        while (!pending.empty()) {
            const std::string name = pending.front();
            pending.pop_front();
            if (name.empty() || !written.insert(name).second)
                continue;
            const auto element = std::dynamic_pointer_cast<SceneKindElement>(own->find(name));
            if (!element)
                continue;
            writeElement(text, name, *element);
            for (const std::string& reference : element->references())
                pending.push_back(reference);
        }
        std::string reason;
        if (!writeSdkFile(path, text.str(), reason)) {
            result->outcome.fail(4, reason);
            return result;
        }
        return result;
    }
};

} // namespace

IInterface* makeImportApi()
{
    return new ImportApi();
}

IInterface* makeExportApi()
{
    return new ExportApi();
}

} // namespace rsdk::impl
