// A process of its own for one module import, whose memory the import
// memory test reads: it starts the renderer over the stand-in, then imports
// the module file it is given and prints what the process held just before
// and the peak it reached during the import, in bytes; it ends with 0 when
// the module came in.
//
// Run: iray_import_probe <stand-in folder> <module file>

#include "iray/modules/MDLModuleMgr.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/IRayMgr.h"
#include "iray/runtime/LogSink.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <malloc.h>

namespace {

class SilentSink final : public Ptv::IRay::LogSink
{
public:
    void message(const char*, const char*, int) override {}
};

/// A figure of the process's memory from its status ("VmRSS:", "VmHWM:"),
/// in bytes.
unsigned long long statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + std::char_traits<char>::length(key), nullptr, 10) * 1024;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    QCoreApplication application(argc, argv);
    Ptv::IRay::IRayMgr manager;
    if (manager.initialize({argv[1], {std::make_shared<SilentSink>()}}) != 0 || !manager.start())
        return 3;
    const auto modules = manager.getContext()->getMDLModuleMgr().lock();
    if (!modules)
        return 4;
    // The start's freed memory goes back first, and the peak starts again
    // from what the process holds. Adding the file's folder to the search
    // paths may already import it.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const unsigned long long before = statusBytes("VmRSS:");
    const QFileInfo file(QString::fromLocal8Bit(argv[2]));
    const bool imported = modules->addSearchPath(file.absolutePath().toStdString())
                          && modules->importModule(file.absoluteFilePath().toStdString()) != nullptr;
    std::printf("%llu %llu\n", before, statusBytes("VmHWM:"));
    return imported ? 0 : 1;
}
