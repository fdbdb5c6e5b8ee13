#pragma once

#include <memory>

#include <QObject>

namespace Ptv::Core {

class FilePathMgr;
class UrlAliases;

/// Service that owns one URL alias table and one file-path rule and shares
/// them with whoever needs them.
class UrlAliasesMgr : public QObject
{
public:
    UrlAliasesMgr();
    ~UrlAliasesMgr() override;

    std::shared_ptr<UrlAliases> getAliases() const { return aliases; }
    std::shared_ptr<FilePathMgr> getFilePathMgr() const { return filePathMgr; }

private:
    std::shared_ptr<UrlAliases> aliases;
    std::shared_ptr<FilePathMgr> filePathMgr;
};

} // namespace Ptv::Core
