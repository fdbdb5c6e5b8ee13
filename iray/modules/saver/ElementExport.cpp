/*
 * Exports named database elements to a file through the SDK's export component, inside one
 * transaction held by a guard. The names are copied into an SDK string array and passed on with an
 * option map. The outcome is a number: 0 for success, 1 when the context, transaction or component
 * is unavailable, 2 for an unusable file name, 3 for a failed list and 7 for a failed export.
 */
#include "iray/modules/saver/MDLModuleSaver.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"

#include "platform/rsdk/Data.h"
#include "platform/rsdk/ImportExport.h"
#include "platform/rsdk/TypedData.h"

namespace Ptv::IRay {

namespace {

void logExportLine(Context* context, const std::string& text, int level)
{
    if (context && context->getLogMgr())
        context->getLogMgr()->log(text.c_str(), nullptr, level);
}

int levelOfSeverity(rsdk::Message_severity severity)
{
    switch (severity) {
    case rsdk::Message_severity::Fatal:
    case rsdk::Message_severity::Error:
        return 2;
    case rsdk::Message_severity::Warning:
        return 1;
    default:
        return 0;
    }
}

} // namespace

int exportElements(Context* context, const std::string& filePath, const std::vector<std::string>& elementNames)
{
    if (!context)
        return 1;
    TransactionGuard guard(*context);
    if (!guard.isValid())
        return 1; // a slot of the opening may have ended the context
    const auto api = apiComponent<rsdk::IExport_api>(context);
    if (!api)
        return 1;
    const rsdk::Handle<const rsdk::IString> uri(api->convert_filename_to_uri(filePath.c_str()));
    if (!uri || !uri->get_c_str() || !*uri->get_c_str())
        return 2;

    // The length is part of the type name: two names give "String[2]", and the loop below fills
    // the slots by index.
    const std::string listType = "String[" + std::to_string(elementNames.size()) + "]";
    const auto list = rsdk::queryInterface<rsdk::IDynamic_array>(
        rsdk::Handle<rsdk::IInterface>(guard->create(listType.c_str())).get());
    if (!list) {
        guard.abort();
        return 3;
    }
    for (std::size_t i = 0; i < elementNames.size(); ++i) {
        const auto text =
            rsdk::queryInterface<rsdk::IString>(rsdk::Handle<rsdk::IInterface>(guard->create("String")).get());
        if (text)
            text->set_c_str(elementNames[i].c_str());
        // A string that could not be created arrives here as null and is left for set_element to
        // refuse. Any negative status ends the export; -1 and -2 differ from the rest only in
        // having a log text.
        const std::int32_t stored = list->set_element(i, text.get());
        if (stored == -1)
            logExportLine(context, "Index is out of bounds.", 1);
        else if (stored == -2)
            logExportLine(context, "element is NULL or has the wrong type.", 1);
        if (stored < 0) {
            guard.abort();
            return 3;
        }
    }

    const auto options =
        rsdk::queryInterface<rsdk::IMap>(rsdk::Handle<rsdk::IInterface>(guard->create("Map<Interface>")).get());
    const auto recurse =
        rsdk::queryInterface<rsdk::IBoolean>(rsdk::Handle<rsdk::IInterface>(guard->create("Boolean")).get());
    // The option is not required: if either object could not be created, the export still runs
    // without "recurse".
    if (options && recurse) {
        recurse->set_value(true);
        options->insert("recurse", recurse.get());
    }
    const rsdk::Handle<const rsdk::IExport_result> result(
        api->export_elements(guard.get(), uri->get_c_str(), list.get(), options.get()));
    if (!result || result->get_error_number() != 0) {
        // A null result has no messages to read, so the loop is skipped and the failure is
        // reported by the code alone. Messages of a successful export are not logged.
        for (std::size_t i = 0; result && i < result->get_messages_length(); ++i) {
            const char* message = result->get_message(i);
            if (message && *message)
                logExportLine(context, message, levelOfSeverity(result->get_message_severity(i)));
        }
        guard.abort();
        return 7;
    }
    return 0;
}

int exportElement(Context* context, const std::string& filePath, const std::string& elementName)
{
    // The braces build a vector of one name, so the list type becomes "String[1]".
    return exportElements(context, filePath, {elementName});
}

} // namespace Ptv::IRay
