// What a build with clang precompiles (see cmake/Kestrune.cmake): the
// headers of cmake/pch.h, the signals the object layers are made of
// (boost.signals2, the costliest header of the project to compile, which
// LazySignal.h and the listeners include) and a few more standard and Qt
// headers many sources include. The check that every header compiles on its
// own (scripts/check-headers.sh) precompiles cmake/pch.h alone, so a header
// that uses one of these without including it still fails there.
#pragma once

#include "pch.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/signals2/trackable.hpp>

#include <QPointer>
#include <QScopeGuard>
