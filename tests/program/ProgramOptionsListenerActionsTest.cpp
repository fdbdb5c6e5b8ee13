// The option handlers of a program's global options against every listener
// action (EmitterRowSlotEdits.h): a handler that drops the program's
// options (ProgramOptions, and ClassicProgramOptions with its dependent
// handlers), adds a handler (GlobalOptions::addHandler), runs the program
// again, waits for another thread or throws. Handlers stay as long as the
// options: none can be taken off. A handler's exception reaches the caller
// of `run`.
#include "program/ClassicProgramOptions.h"
#include "program/CommandOptionDependentOptionHandler.h"
#include "program/GlobalOptions.h"
#include "program/OptionHandler.h"
#include "program/ProgramOptions.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

using namespace Ptv::Program;

namespace {

/// Answers for the flag it is made with, consuming nothing, and calls back.
template <typename Base>
class CallingHandler final : public Base
{
public:
    CallingHandler(QString option, std::function<void()> heard) : m_option(std::move(option)), m_heard(std::move(heard)) {}
    int handle(const QString&, const QString&, const QVariant&, bool&) override
    {
        m_heard();
        return 0;
    }
    QList<TypedCommandLineOption> options() override { return {TypedCommandLineOption(m_option)}; }

private:
    QString m_option;
    std::function<void()> m_heard;
};

/// A program's options whose handlers hear every run of the program with
/// no subcommand (each handler is offered its flag, given or not).
template <typename Options, typename Base>
class HandlersPoint final : public TestSupport::EmitterPoint
{
public:
    explicit HandlersPoint(std::function<std::unique_ptr<Options>()> make)
        : m_options(make())
    {
        canRemove = false;
        drop = [this] { m_options.reset(); };
        // A run holds what calls the handlers (the global options, the
        // dependent handlers) for the walk over them: the handlers after
        // one that ended the options are offered their flags by what is
        // held, which lives.
        isGone = [] { return false; };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const auto handler =
            QSharedPointer<CallingHandler<Base>>::create(QStringLiteral("listen%1").arg(++m_handlers), std::move(heard));
        add(*m_options, handler);
        return [] {};
    }
    void reach() override
    {
        // No subcommand: the run fails once every handler was offered its
        // flag (unless a handler ended the options, which ends the run).
        const int code = m_options->run({QStringLiteral("program")});
        if (m_options) {
            EXPECT_EQ(code, 1);
        }
    }

private:
    static void add(ProgramOptions& options, const QSharedPointer<OptionHandler>& handler)
    {
        options.addGlobalOptionHandler(handler);
    }
    static void add(ClassicProgramOptions& options, const QSharedPointer<CommandOptionDependentOptionHandler>& handler)
    {
        options.addDependentHandler(handler);
    }

    std::unique_ptr<Options> m_options;
    int m_handlers = 0;
};

const std::vector<TestSupport::EmitterRow>& programRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"ProgramOptions global handler",
         [] {
             return std::make_unique<HandlersPoint<ProgramOptions, OptionHandler>>(
                 [] { return std::make_unique<ProgramOptions>(QStringLiteral("program")); });
         }},
        {"ClassicProgramOptions dependent handler",
         [] {
             return std::make_unique<HandlersPoint<ClassicProgramOptions, CommandOptionDependentOptionHandler>>([] {
                 return std::make_unique<ClassicProgramOptions>(QStringLiteral("program"), 1, 2, 3, 4, QString());
             });
         }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(ProgramOptionsListenerActionsTest, programRows);
