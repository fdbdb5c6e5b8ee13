/*
 * Keeps a list of raw task pointers and emits a signal after each change to it, so a slot called
 * directly finds the list already up to date.
 */
#include "core/ProgressHandler.h"

#include <algorithm>

#include <QMetaType>

namespace Ptv::Core {

namespace {

void registerTaskPointerType()
{
    // The static's initialiser runs once per process, however many handlers are made; the check
    // inside keeps the converter from being registered twice.
    static const bool registered = [] {
        qRegisterMetaType<QPointer<Ptv::Core::ProgressTask>>("QPointer<Ptv::Core::ProgressTask>");
        if (!QMetaType::hasRegisteredConverterFunction<QPointer<Ptv::Core::ProgressTask>, QObject*>())
            QMetaType::registerConverter<QPointer<Ptv::Core::ProgressTask>, QObject*>(
                [](const QPointer<Ptv::Core::ProgressTask>& task) -> QObject* { return task.data(); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

ProgressHandler::ProgressHandler(QObject* parent)
    : QObject(parent)
{
    registerTaskPointerType();
}

ProgressHandler::~ProgressHandler() = default;

void ProgressHandler::addTask(ProgressTask* task)
{
    if (!task)
        return;
    taskList.push_back(task);
    Q_EMIT taskAdded(QPointer<ProgressTask>(task));
}

void ProgressHandler::removeTask(ProgressTask* task)
{
    const auto found = std::find(taskList.begin(), taskList.end(), task);
    if (found == taskList.end())
        return;
    taskList.erase(found);
    // The QPointer is built here, so the task must still exist when it is removed.
    Q_EMIT taskRemoved(QPointer<ProgressTask>(task));
}

} // namespace Ptv::Core
