#pragma once
// Turns the operating system's stop requests (SIGINT, SIGTERM on POSIX) into a call on the main
// thread's event loop.

#include <functional>

class QObject;

void InstalaParadaPorSinal(QObject *contexto, std::function<void()> aoParar);
