// Signals the tests send to the processes they start, through one guard.
#pragma once

#include <QtGlobal>

class QProcess;

namespace TestSupport {

/// Sends `signal` to the one process numbered `pid`: false, nothing sent,
/// for a number that names no single process (0 is the caller's whole
/// process group, -1 every process the caller may signal, another negative
/// number a group), or when the system refuses it.
bool signalProcess(qint64 pid, int signal);

/// Sends `signal` to the process `process` runs while Qt has it running:
/// false, nothing sent, once it has ended or before it started (Qt answers 0
/// for its number then). The number is read once, so that the process ending
/// meanwhile cannot turn the call into one to the caller's group.
bool signalProcess(const QProcess& process, int signal);

} // namespace TestSupport
