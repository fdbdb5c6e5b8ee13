// The configuration components, the general factory and the MDL APIs that
// hold no state of their own.

#include "platform/rsdk/Configuration.h"
#include "platform/rsdk/Data.h"
#include "platform/rsdk/Mdl.h"
#include "platform/rsdk/src/Factories.h"
#include "platform/rsdk/src/Instance.h"
#include "platform/rsdk/src/SdkFiles.h"
#include "platform/rsdk/src/Transaction.h"
#include "platform/rsdk/src/TypedData.h"
#include "platform/rsdk/src/Values.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace rsdk::impl {

namespace {

/// Base names of the plug-in libraries the SDK knows.
bool isPluginName(const std::string& name)
{
    static const char* const names[] = {"nv_freeimage",  "dds",          "axf_importer",      "blend_render",
                                        "cb_importer",   "ct",           "ffmpeg_video_decoder", "iray_bridge_client",
                                        "iray_bridge_server", "libiray", "libirt",            "libogl",
                                        "mi_exporter",   "mi_importer",  "nvcuvid_video_decoder", "screen_video"};
    // Compares text, not pointers, because `name` is a std::string. The match is exact and
    // case-sensitive: "libiray" is found, "libiray2" is not.
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Reads and writes the logger and level in the shared SDK state, under its mutex, so several of
// these objects over one state show the same settings.
class LoggingConfiguration final : public Object<ILogging_configuration>
{
public:
    explicit LoggingConfiguration(std::shared_ptr<SdkState> state) : m_state(std::move(state)) {}
    void set_receiving_logger(ILogger* logger) override
    {
        // Declared before the lock so that it is destroyed after it. Dropping the last reference
        // may run the logger's own code, which must not happen with the state's mutex held.
        Handle<ILogger> previous;
        std::lock_guard lock(m_state->mutex);
        previous = std::move(m_state->logger); // released after the lock
        m_state->logger = Handle<ILogger>::retained(logger);
    }
    ILogger* get_receiving_logger() const override
    {
        std::lock_guard lock(m_state->mutex);
        // The new reference is taken under the lock, so another thread cannot replace and free the
        // logger in between.
        return retained(m_state->logger.get());
    }
    std::int32_t set_log_level(Message_severity level) override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->logLevel = level;
        return 0;
    }
    Message_severity get_log_level() const override
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->logLevel;
    }

private:
    std::shared_ptr<SdkState> m_state;
};

class PluginConfiguration final : public Object<IPlugin_configuration>
{
public:
    explicit PluginConfiguration(std::shared_ptr<SdkState> state) : m_state(std::move(state)) {}
    // Records the path of a known library; nothing is opened here. It returns -1 for a null path,
    // after the SDK has started, for a path that is not a regular file and for an unknown name.
    // The last two are also logged.
    std::int32_t load_plugin_library(const char* path) override
    {
        if (!path || m_state->started())
            return -1;
        const std::filesystem::path file(path);
        std::error_code error;
        const std::string name = file.filename().string();
        // The name is cut at its first dot, so "nv_freeimage.so" and "nv_freeimage.so.1" both give
        // "nv_freeimage"; a name without a dot is taken whole. The overload with an error code
        // reports a file system failure as false and does not throw.
        if (!std::filesystem::is_regular_file(file, error) || !isPluginName(name.substr(0, name.find('.')))) {
            m_state->log(Message_severity::Error, "PLUGIN", std::string("Not a plug-in library: ") + path);
            return -1;
        }
        std::lock_guard lock(m_state->mutex);
        m_state->plugins.emplace_back(path);
        return 0;
    }
    std::size_t get_plugin_length() const override
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->plugins.size();
    }
    const char* get_plugin_path(std::size_t index) const override
    {
        std::lock_guard lock(m_state->mutex);
        // The pointer refers to the stored string itself, not to a copy; an index past the end
        // gives null.
        return index < m_state->plugins.size() ? m_state->plugins[index].c_str() : nullptr;
    }

private:
    std::shared_ptr<SdkState> m_state;
};

// Two folder lists, for modules and for resources, and two settings, all kept in the shared state.
// The folder changes go through the state's addFolder and removeFolder, whose codes are returned
// unchanged.
class MdlConfiguration final : public Object<IMdl_configuration>
{
public:
    explicit MdlConfiguration(std::shared_ptr<SdkState> state) : m_state(std::move(state)) {}
    std::int32_t add_mdl_path(const char* path) override { return m_state->addFolder(m_state->mdlPaths, path); }
    std::int32_t remove_mdl_path(const char* path) override
    {
        return m_state->removeFolder(m_state->mdlPaths, path);
    }
    std::size_t get_mdl_paths_length() const override { return length(m_state->mdlPaths); }
    const char* get_mdl_path(std::size_t index) const override { return at(m_state->mdlPaths, index); }
    std::int32_t add_resource_path(const char* path) override
    {
        return m_state->addFolder(m_state->resourcePaths, path);
    }
    std::int32_t remove_resource_path(const char* path) override
    {
        return m_state->removeFolder(m_state->resourcePaths, path);
    }
    std::size_t get_resource_paths_length() const override { return length(m_state->resourcePaths); }
    const char* get_resource_path(std::size_t index) const override { return at(m_state->resourcePaths, index); }
    std::int32_t set_lenient_casts(bool value) override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->lenientCasts = value;
        return 0;
    }
    bool get_lenient_casts() const override
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->lenientCasts;
    }
    std::int32_t set_ior_frequency(std::int32_t value) override
    {
        std::lock_guard lock(m_state->mutex);
        m_state->iorFrequency = value;
        return 0;
    }
    std::int32_t get_ior_frequency() const override
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->iorFrequency;
    }

private:
    std::size_t length(const std::vector<std::string>& paths) const
    {
        std::lock_guard lock(m_state->mutex);
        return paths.size();
    }
    // Serves both folder lists. The caller passes a reference to a list in the state, and its
    // contents are read only once the mutex is held here. The result points into the list; an
    // index past the end gives null.
    const char* at(const std::vector<std::string>& paths, std::size_t index) const
    {
        std::lock_guard lock(m_state->mutex);
        return index < paths.size() ? paths[index].c_str() : nullptr;
    }

    std::shared_ptr<SdkState> m_state;
};

class GeneralFactory final : public Object<IFactory>
{
public:
    // Builds a data node from the type name and returns a view of it; a null name gives null.
    IInterface* create(const char* typeName) override
    {
        return typeName ? makeDataView(makeDataNode(typeName), nullptr) : nullptr;
    }
};

// Answers that a parameter is enabled whenever an instance or call is given; the transaction, the
// value factory and the parameter index are not read.
class Evaluator final : public Object<IMdl_evaluator_api>
{
public:
    const IValue_bool* is_material_parameter_enabled(ITransaction*, IValue_factory*, const IMaterial_instance* instance,
                                                     std::size_t, std::int32_t* errors) const override
    {
        return answer(instance != nullptr, errors);
    }
    const IValue_bool* is_function_parameter_enabled(ITransaction*, IValue_factory*, const IFunction_call* call,
                                                     std::size_t, std::int32_t* errors) const override
    {
        return answer(call != nullptr, errors);
    }

private:
    // Common end of both queries: true with error 0 for a valid request, null with -1 otherwise.
    // `errors` may be null.
    static const IValue_bool* answer(bool valid, std::int32_t* errors)
    {
        if (errors)
            *errors = valid ? 0 : -1;
        if (!valid)
            return nullptr;
        Handle<IValue> value(makeBool(true));
        return static_cast<const IValue_bool*>(value->get_interface(Iid::ValueBool));
    }
};

class MdleApi final : public Object<IMdle_api>
{
public:
    // Writes a small text file that names the prototype and, if given, a thumbnail. Each failure
    // adds a message to the context and returns its own code: -1 for bad parameters, -2 for an
    // unsuitable prototype, -3 when the file cannot be written. The file is not touched before the
    // first two checks have passed.
    std::int32_t export_mdle(ITransaction* transaction, const char* fileName, const IStructure* data,
                             IMdl_execution_context* context) const override
    {
        Transaction* own = transactionOf(transaction);
        if (!own || !fileName || !*fileName || !data) {
            addContextMessage(context, 0, Message_severity::Error, "invalid parameters");
            return -1;
        }
        // Reads a text member of the structure. A value that is not a string gives an empty text,
        // so an absent thumbnail is no error. The text is copied because the handles that keep it
        // alive end with the lambda.
        const auto member = [&](const char* key) {
            const Handle<const IInterface> value(data->get_value(key));
            const auto text = queryInterface<const IString>(value.get());
            return std::string(text && text->get_c_str() ? text->get_c_str() : "");
        };
        const std::string prototype = member("prototype_name");
        const auto element = own->find(prototype);
        // Type 0 stands for a missing element, so the range test below refuses it together with
        // elements of other kinds.
        const Element_type type = element ? element->elementType() : 0;
        // Relies on the definition, call and instance types having neighbouring values, with the
        // function definition first and the material instance last.
        if (type < ELEMENT_TYPE_FUNCTION_DEFINITION || type > ELEMENT_TYPE_MATERIAL_INSTANCE) {
            addContextMessage(context, 0, Message_severity::Error,
                              ("the prototype '" + prototype + "' is no definition, call or instance").c_str());
            return -2;
        }
        // For the prototype "mdl::m::f" and the thumbnail "t.png" the text has three lines:
        // "rsdk-mdle 1", "prototype mdl::m::f" and "thumbnail t.png". Without a thumbnail the
        // third line is left out.
        std::string text = "rsdk-mdle 1\nprototype " + prototype + "\n";
        const std::string thumbnail = member("thumbnail_path");
        if (!thumbnail.empty())
            text += "thumbnail " + thumbnail + "\n";
        std::string reason;
        if (!writeSdkFile(fileName, text, reason)) {
            addContextMessage(context, 0, Message_severity::Error, ("cannot write '" + std::string(fileName) + "'").c_str());
            return -3;
        }
        return 0;
    }
};

} // namespace

// The state is shared, not copied: the configuration keeps it alive and its changes are seen by
// the other holders.
IInterface* makeLoggingConfiguration(std::shared_ptr<SdkState> state)
{
    return new LoggingConfiguration(std::move(state));
}

IInterface* makePluginConfiguration(std::shared_ptr<SdkState> state)
{
    return new PluginConfiguration(std::move(state));
}

IInterface* makeMdlConfiguration(std::shared_ptr<SdkState> state)
{
    return new MdlConfiguration(std::move(state));
}

IInterface* makeGeneralFactory()
{
    return new GeneralFactory();
}

IInterface* makeEvaluator()
{
    return new Evaluator();
}

IInterface* makeMdleApi()
{
    return new MdleApi();
}

} // namespace rsdk::impl
