/*
 * Installs a SIGINT/SIGTERM handler that writes one byte into a socket pair. A notifier on the
 * other end of the pair runs `aoParar` in the context object's thread.
 */
#include "ParadaPorSinal.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_par[2] = {-1, -1};

// Only async-signal-safe work here: one byte into the pair, read back by the event loop.
void AoSinal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t escrito = ::write(g_par[0], &byte, 1);
}

} // namespace

void InstalaParadaPorSinal(QObject *contexto, std::function<void()> aoParar)
{
    // If the pair cannot be made, no handler is installed and the signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_par) != 0)
        return;
    auto *notificador = new QSocketNotifier(g_par[1], QSocketNotifier::Read, contexto);
    QObject::connect(notificador, &QSocketNotifier::activated, contexto, [notificador, aoParar = std::move(aoParar)] {
        char byte;
        [[maybe_unused]] const ssize_t lido = ::read(g_par[1], &byte, 1);
        // Disabled after the first signal, so `aoParar` runs once; later signals only write bytes.
        notificador->setEnabled(false);
        aoParar();
    });
    struct sigaction acao = {};
    acao.sa_handler = AoSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    sigaction(SIGINT, &acao, nullptr);
    sigaction(SIGTERM, &acao, nullptr);
}
