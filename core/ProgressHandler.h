#pragma once

#include <list>

#include <QObject>
#include <QPointer>

#include "core/ProgressTask.h"

namespace Ptv::Core {

/// Lists the running progress tasks and announces each one that starts or
/// ends, for a display to show. Found through the component table; it never
/// owns or deletes the tasks.
class ProgressHandler : public QObject
{
    Q_OBJECT
public:
    explicit ProgressHandler(QObject* parent = nullptr);
    ~ProgressHandler() override;

    /// Appends the task (null ignored) and announces it.
    void addTask(ProgressTask* task);
    /// Removes the first entry of the task and announces it; nothing when
    /// it is not listed.
    void removeTask(ProgressTask* task);
    /// The registered tasks, first registered first.
    const std::list<ProgressTask*>& tasks() const { return taskList; }

Q_SIGNALS:
    void taskAdded(QPointer<Ptv::Core::ProgressTask> task);
    void taskRemoved(QPointer<Ptv::Core::ProgressTask> task);

private:
    std::list<ProgressTask*> taskList;
};

} // namespace Ptv::Core

Q_DECLARE_METATYPE(QPointer<Ptv::Core::ProgressTask>)
