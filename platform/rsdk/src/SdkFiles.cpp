/*
 * Moves whole files between disk and strings for the SDK through the core file classes. Both
 * functions report failure by returning false; an oversized read and a failed write get their own
 * message here, while other read failures keep the reason the called class left.
 */
#include "platform/rsdk/src/SdkFiles.h"

#include "core/FileDoor.h"
#include "core/InputFile.h"

namespace rsdk::impl {

bool readSdkFile(const std::string& path, std::uint64_t maxBytes, std::string& text, std::string& reason)
{
    Ptv::Core::InputFile file;
    if (!file.open(path, reason))
        return false;
    switch (file.readAll(maxBytes, text, reason)) {
    case Ptv::Core::InputFile::Whole::Read:
        return true;
    case Ptv::Core::InputFile::Whole::TooLarge:
        reason = "'" + path + "' is too large to import";
        return false;
    case Ptv::Core::InputFile::Whole::Failed:
        break;
    }
    return false;
}

bool writeSdkFile(const std::string& path, const std::string& bytes, std::string& reason)
{
    if (Ptv::Core::FileDoor::writeFile(path, bytes, reason))
        return true;
    reason = "cannot write file '" + path + "'";
    return false;
}

} // namespace rsdk::impl
