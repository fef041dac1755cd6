#pragma once
// Event-loop helpers for transport tests: every wait is bounded.
#include "HelperProcess.h"
#include "TWNet/Core/RegistryRouter.h"
#include "TWNet/Core/Syscall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

