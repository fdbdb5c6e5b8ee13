// Runs one export into an export folder, for the door's fault harness
// (see DoorFaultRun.cpp, whose output and exit codes it shares):
//
//   export_fault_run export <folder> <payload> <name>...   prepare, copy the
//       payload to each name, commit (or take back on a failure)
//   export_fault_run export-back <folder> <payload> <name>...   the same,
//       then takes the export back instead of committing it
//   export_fault_run export-written <folder> <payload> <name>...   as
//       export, the payload's bytes read first and saved to each name
//       (as an export writes its package file)
//   export_fault_run recover <folder> <name>...   prepare and take back, so
//       that the folder holds the export that stood before, whole
//   export_fault_run move-file <from> <to>      moves a file (or what a link
//       names) as the export folder moves one
//   export_fault_run resource-copy <folder> <source> keep|replace...   copies
//       the source into the resources folder of packages without a file,
//       once for each word (a new name, or over the earlier copy), the
//       process's temporary folder set to the folder meanwhile (so that the
//       copies stay there for the harness to look at, taken at the end as
//       the process takes them); stops at the first copy that fails
//   export_fault_run serve                      many runs (see ForkServer.h)
//
// With KESTRUNE_EXPORT_RIVAL_TAKE and KESTRUNE_EXPORT_RIVAL_PUT set, the
// shim's "rival" strike is a writer that ignores the export's lock: it
// renames the file TAKE to its name with ".taken" appended and writes a
// file of its own ("rival") at PUT.
#include "ForkServer.h"
#include "core/Log.h"
#include "core/TempFiles.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/io/ExportFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <dlfcn.h>

using Ptv::MVXDataControl::ExportFolder;

namespace {

/// The errors logged while it lives, in turn.
class ErrorsLogged : public Ptv::Core::Log::AbstractDelegate
{
public:
    void log(int level, const QString&, const QString& text) override
    {
        if (level == Ptv::Core::Log::ErrorLevel)
            errors += text.toStdString() + '\n';
    }
    std::string errors;
};

int copyResources(const std::vector<std::string>& a)
{
    Ptv::Core::TempFiles& files = Ptv::Core::TempFiles::instance();
    const QString run = files.tempDirPath();
    if (!files.setTempDir(QString::fromStdString(a[1]))) {
        std::cerr << "cannot use " << a[1] << " as the temporary folder\n";
        return 3;
    }
    const auto errors = QSharedPointer<ErrorsLogged>::create();
    Ptv::Core::Log::pushDelegate(errors);
    bool ok = true;
    for (std::size_t i = 3; i < a.size() && ok; ++i)
        ok = !Ptv::MVXDataControl::DataTools::copyToResourcesFolder(QString(), QString::fromStdString(a[2]), a[i] == "replace")
                  .isEmpty();
    Ptv::Core::Log::removeDelegate(errors);
    // The run's own folder again, which goes at the end as it does.
    files.setTempDir(run);
    if (ok) {
        std::cout << "ok\n";
        return 0;
    }
    std::cout << "failed\n" << errors->errors;
    return errors->errors.empty() ? 2 : 1;
}

/// The writer that ignores the export's lock (see above); its calls are not
/// the run's.
void rivalWriter()
{
    const char* take = std::getenv("KESTRUNE_EXPORT_RIVAL_TAKE");
    const char* put = std::getenv("KESTRUNE_EXPORT_RIVAL_PUT");
    const auto quiet = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "kestrune_fault_quiet"));
    if (!take || !put || !quiet)
        return;
    quiet(1);
    std::rename(take, (std::string(take) + ".taken").c_str());
    std::ofstream(put, std::ios::binary | std::ios::trunc) << "rival";
    quiet(0);
}

int runOnce(const std::vector<std::string>& a)
{
    if (a.size() == 3 && a[0] == "move-file") {
        QString error;
        if (ExportFolder::moveFile(QString::fromStdString(a[1]), QString::fromStdString(a[2]), &error)) {
            std::cout << "ok\n";
            return 0;
        }
        std::cout << "failed\n" << error.toStdString() << '\n';
        return error.isEmpty() ? 2 : 1;
    }
    if (a.size() >= 4 && a[0] == "resource-copy")
        return copyResources(a);
    if (a.size() < 3 || (a[0] != "export" && a[0] != "export-back" && a[0] != "export-written" && a[0] != "recover")) {
        std::cerr << "usage: export_fault_run export|export-back|export-written <folder> <payload> <name>... | recover "
                     "<folder> <name>... | move-file <from> <to> | resource-copy <folder> <source> "
                     "keep|replace...\n";
        return 3;
    }
    QByteArray bytes;
    if (a[0] == "export-written") {
        std::ifstream in(a[2], std::ios::binary);
        if (!in.is_open()) {
            std::cerr << "cannot read " << a[2] << "\n";
            return 3;
        }
        bytes = QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    if (auto set = reinterpret_cast<void (*)(void (*)())>(::dlsym(RTLD_DEFAULT, "kestrune_fault_set_rival")))
        set(rivalWriter);
    const bool exporting = a[0] != "recover";
    const QString path = ExportFolder::resolvedPath(QString::fromStdString(a[1]));
    QStringList planned;
    for (std::size_t i = exporting ? 3 : 2; i < a.size(); ++i)
        planned.push_back(QString::fromStdString(a[i]));
    ExportFolder folder(path);
    QString error;
    bool ok = folder.prepare(planned, &error);
    // What the run says it leaves for the next export into the folder (as
    // the program says it): a prepare or a take-back that could not take
    // back all it made.
    bool leftForNext = !ok && folder.preparedLeftForNext();
    if (ok && exporting) {
        QStringList written;
        for (const QString& name : planned) {
            const QString target = path + QLatin1Char('/') + name;
            // Its folder is made as the export makes it, once the folder
            // is ready: below the folder held.
            if (!folder.makeFolderOf(target, &error) || !folder.isSafeTarget(target)) {
                if (error.isEmpty())
                    error = QStringLiteral("cannot write through a link to ") + target;
                ok = false;
                break;
            }
            const bool saved = a[0] == "export-written" ? folder.writeFileInto(target, bytes, &error)
                                                         : folder.copyFileInto(QString::fromStdString(a[2]), target, &error);
            if (!saved) {
                ok = false;
                break;
            }
            written.push_back(name);
        }
        // A commit that cannot make the export complete leaves it under
        // way, and is taken back as a failed write is (as the program's
        // export does).
        bool tookBack = false;
        if (ok && a[0] == "export-back") {
            ok = folder.rollBack(written, &error);
            leftForNext = !ok;
            tookBack = true;
        } else if (ok) {
            ok = folder.commit(&error);
        }
        if (!ok && !tookBack) {
            QString more;
            if (!folder.rollBack(written, &more)) {
                error += QStringLiteral("; ") + more;
                leftForNext = true;
            }
        }
    } else if (ok) {
        leftForNext = !(ok = folder.rollBack(QStringList(), &error));
    }
    if (ok) {
        std::cout << "ok\n";
        return 0;
    }
    std::cout << "failed\n" << error.toStdString() << '\n';
    if (leftForNext)
        std::cout << "left for the next export\n";
    return error.isEmpty() ? 2 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments == std::vector<std::string>{"serve"})
        return serveRuns(runOnce);
    return runOnce(arguments);
}
