#include <stdexcept>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QMetaType>
#include <QThread>
#include <QXmlStreamReader>

#include "CoreTestSupport.h"
#include "core/ComponentsTable.h"
#include "core/ProgressHandler.h"
#include "core/ProgressTask.h"
#include "core/ScopedProgressTask.h"
#include "core/XmlReadProgress.h"

using namespace Ptv::Core;

namespace {

/// Records every value of the task's three signals as text.
struct TaskTrace
{
    explicit TaskTrace(ProgressTask& task)
    {
        QObject::connect(&task, &ProgressTask::progressChanged, [this](int v) { events << QString("value %1").arg(v); });
        QObject::connect(&task, &ProgressTask::messageChanged, [this](const QString& m) { events << "message " + m; });
        QObject::connect(&task, &ProgressTask::rangeChanged,
                         [this](int a, int b) { events << QString("range %1 %2").arg(a).arg(b); });
    }
    QStringList events;
};

/// Keeps every reported fraction.
struct RecordingCallback : ProgressCB
{
    void setProgress(float fraction) override { fractions.push_back(fraction); }
    std::vector<float> fractions;
};

} // namespace

TEST(ProgressTask, ChangesAreSignalledOnce)
{
    ProgressTask task;
    TaskTrace trace(task);
    task.setValue(5);
    task.setValue(5);
    task.setMessage("Copy");
    task.setMessage("Copy");
    task.setValue(500);
    task.advance(-490);
    EXPECT_EQ(trace.events, QStringList({"value 5", "message Copy", "value 500", "value 10"}));
    EXPECT_EQ(task.value(), 10);
}

TEST(ProgressTask, RangeBelowMinimumIsRaised)
{
    ProgressTask task;
    TaskTrace trace(task);
    task.setRange(10, 5);
    EXPECT_EQ(task.minimum(), 10);
    EXPECT_EQ(task.maximum(), 10);
    EXPECT_EQ(task.value(), 10);
    EXPECT_EQ(trace.events, QStringList({"range 10 5", "value 10"}));

    task.setRange(0, 50);
    task.advance(100);
    EXPECT_EQ(task.value(), 50);
    task.setRange(0, 20);
    EXPECT_EQ(task.value(), 0);
}

// A receiver of the new range may delete the task: nothing of it is touched
// afterwards, also when its value lay outside the range.
TEST(ProgressTask, ARangeSlotMayDeleteTheTask)
{
    auto* task = new ProgressTask();
    QStringList events;
    QObject::connect(task, &ProgressTask::rangeChanged, [&](int minimum, int maximum) {
        events << QString("range %1 %2").arg(minimum).arg(maximum);
        delete task;
    });
    QObject::connect(task, &ProgressTask::progressChanged, [&](int value) { events << QString("value %1").arg(value); });
    task->setRange(10, 20);
    EXPECT_EQ(events, QStringList({"range 10 20"}));
}

TEST(ProgressHandler, ListsAndAnnouncesTasks)
{
    ProgressHandler handler;
    ProgressTask a;
    ProgressTask b;
    QStringList events;
    QObject::connect(&handler, &ProgressHandler::taskAdded,
                     [&](QPointer<ProgressTask> t) { events << (t == &a ? "added a" : "added b"); });
    QObject::connect(&handler, &ProgressHandler::taskRemoved,
                     [&](QPointer<ProgressTask> t) { events << (t == &a ? "removed a" : "removed b"); });
    handler.addTask(&a);
    handler.addTask(nullptr);
    handler.addTask(&b);
    handler.removeTask(&a);
    handler.removeTask(&a);
    EXPECT_EQ(events, QStringList({"added a", "added b", "removed a"}));
    EXPECT_EQ(handler.tasks(), std::list<ProgressTask*>({&b}));

    const QMetaType type = QMetaType::fromName("QPointer<Ptv::Core::ProgressTask>");
    ASSERT_TRUE(type.isValid());
    QPointer<ProgressTask> pointer(&b);
    QObject* object = nullptr;
    EXPECT_TRUE(QMetaType::convert(type, &pointer, QMetaType::fromType<QObject*>(), &object));
    EXPECT_EQ(object, &b);
}

TEST(ProgressHandler, SignalsCrossThreads)
{
    ProgressHandler handler;
    QThread thread;
    QObject receiver;
    receiver.moveToThread(&thread);
    QPointer<ProgressTask> received;
    QObject::connect(&handler, &ProgressHandler::taskAdded, &receiver,
                     [&](QPointer<ProgressTask> t) { received = t; }, Qt::BlockingQueuedConnection);
    thread.start();
    ProgressTask task;
    handler.addTask(&task);
    thread.quit();
    thread.wait();
    EXPECT_EQ(received, &task);
}

TEST(ScopedProgressTask, WorksWithoutHandler)
{
    ASSERT_TRUE(ComponentsTable::getComponent<ProgressHandler>().isNull());
    ScopedProgressTask scoped("");
    TaskTrace trace(scoped.task());
    scoped.setProgress(0.999f);
    scoped.setProgress(0.5f);
    scoped.setProgress(0.5f);
    scoped.setProgress(1.5f);
    EXPECT_EQ(trace.events, QStringList({"value 99", "value 50", "value 150"}));
    EXPECT_EQ(scoped.task().message(), "");
}

TEST(ScopedProgressTask, RegistersWithTheHandlerForItsScope)
{
    QSharedPointer<ProgressHandler> handler = ComponentsTable::addComponent(new ProgressHandler());
    QStringList events;
    QObject::connect(handler.data(), &ProgressHandler::taskAdded, [&](QPointer<ProgressTask> t) {
        events << "added " + t->message() + QString(" %1-%2").arg(t->minimum()).arg(t->maximum());
    });
    QObject::connect(handler.data(), &ProgressHandler::taskRemoved, [&](QPointer<ProgressTask>) { events << "removed"; });
    {
        ScopedProgressTask scoped("Exporting");
        EXPECT_EQ(handler->tasks().size(), 1u);
    }
    EXPECT_TRUE(handler->tasks().empty());
    ComponentsTable::removeComponent(ComponentsTable::instance(), handler);
    EXPECT_EQ(events, QStringList({"added Exporting 0-100", "removed"}));
}

TEST(ScopedProgressTask, AListenerThatThrowsAtTheEndOfTheScopeLeavesTheProcessAlive)
{
    // The removal is announced from the task's destructor: the exception
    // stops there, and the task is gone from the handler.
    QSharedPointer<ProgressHandler> handler = ComponentsTable::addComponent(new ProgressHandler());
    int removed = 0;
    QObject::connect(handler.data(), &ProgressHandler::taskRemoved, [&](QPointer<ProgressTask>) {
        ++removed;
        throw std::runtime_error("a listener failed");
    });
    {
        ScopedProgressTask scoped("Exporting");
    }
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(handler->tasks().empty());
    ComponentsTable::removeComponent(ComponentsTable::instance(), handler);
}

TEST(XmlReadProgress, ReportsBySizeSteps)
{
    struct Case
    {
        qint64 size;
        qint64 step;
    };
    for (const Case c : {Case{2000000, 100000}, Case{500000, 500000}}) {
        // A document of exactly c.size bytes made of many small elements.
        QByteArray xml = "<r>";
        const QByteArray item = "<i>0123456789</i>";
        while (xml.size() + item.size() + 4 <= c.size)
            xml += item;
        xml += QByteArray(c.size - xml.size() - 4, ' ') + "</r>";
        ASSERT_EQ(xml.size(), c.size);

        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&buffer);
        RecordingCallback callback;
        XmlReadProgress progress(reader, &callback);
        EXPECT_EQ(progress.total(), c.size);
        EXPECT_EQ(progress.step(), c.step);
        std::vector<qint64> offsets;
        while (!reader.atEnd()) {
            reader.readNext();
            const size_t before = callback.fractions.size();
            progress.update();
            if (callback.fractions.size() > before)
                offsets.push_back(reader.characterOffset());
        }
        ASSERT_FALSE(offsets.empty());
        EXPECT_EQ(callback.fractions.front(), float(offsets.front()) / float(c.size));
        EXPECT_EQ(callback.fractions.back(), 1.0f);
        // One report per step crossed, the first at once.
        EXPECT_EQ(qint64(offsets.size()), c.size / c.step + 1);
        for (size_t i = 1; i < offsets.size(); ++i)
            EXPECT_GE(offsets[i], qint64(i) * c.step);
    }
}

TEST(XmlReadProgress, SilentWithoutCallbackOrDevice)
{
    QXmlStreamReader noDevice(QByteArray("<r/>"));
    RecordingCallback callback;
    XmlReadProgress withoutDevice(noDevice, &callback);
    while (!noDevice.atEnd()) {
        noDevice.readNext();
        withoutDevice.update();
    }
    EXPECT_TRUE(callback.fractions.empty());

    QByteArray xml = "<r/>";
    QBuffer buffer(&xml);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    XmlReadProgress withoutCallback(reader, nullptr);
    EXPECT_EQ(withoutCallback.step(), 0);
    withoutCallback.update();
}
