#pragma once
// The operating system's side of the server's connections: a listening socket, accepted
// connections with non-blocking reads and writes, the process's descriptor budget, and a
// readiness poller per worker thread that another thread can wake.

#include <QHostAddress>
#include <QString>

#include <atomic>

namespace Soquetes {

// A listening TCP socket on `endereco`:`porta` (0: any free port); -1 with *erro on failure.
int Escuta(const QHostAddress &endereco, quint16 porta, QString *erro);
quint16 PortaLocal(int descritor);

struct Conexao
{
    int descritor = -1; // -1: nothing accepted
    QHostAddress origem;
    quint16 porta = 0;
    bool falhou = false; // accepting failed (e.g. out of descriptors); nothing pending is not a failure
    QString erro;
};
Conexao Aceita(int escuta);

// Non-blocking transfers: bytes moved; 0 on read means the peer closed; kEspera when the call
// would block; kFalha on an error (the connection is gone).
inline constexpr qsizetype kEspera = -1;
inline constexpr qsizetype kFalha = -2;
qsizetype Le(int descritor, char *destino, qsizetype tamanho);
qsizetype Escreve(int descritor, const char *origem, qsizetype tamanho);
void Fecha(int descritor);

// The most descriptors this process may hold, and how many it holds now.
int LimiteDescritores();
int DescritoresAbertos();

} // namespace Soquetes

// Readiness of many descriptors, for one thread. Each watched descriptor carries a 64-bit tag
// that comes back with its events; acorda() (from any thread) makes espera() return with the tag
// kAcordar.
class Poller
{
public:
    static constexpr quint64 kAcordar = ~quint64(0);
    // Bordas: each readiness is reported once, when it arises (edge-triggered), instead of at
    // every wait while it lasts.
    enum Interesse { Leitura = 1, Escrita = 2, Fechamento = 4, Bordas = 8 };

    struct Evento
    {
        quint64 etiqueta = 0;
        bool leitura = false;
        bool escrita = false;
        bool fim = false; // the peer closed or the connection failed
    };

    Poller();
    ~Poller();
    Poller(const Poller &) = delete;
    Poller &operator=(const Poller &) = delete;

    // `exclusivo`: when several pollers watch the same descriptor, one event wakes only one.
    void adiciona(int descritor, quint64 etiqueta, int interesse, bool exclusivo = false);
    void remove(int descritor);
    // Waits up to `ms` for events; returns how many were written to `eventos`.
    int espera(Evento *eventos, int maximo, int ms);
    // Calls while a wake-up is pending (not yet returned by espera()) add nothing to it.
    void acorda();

private:
    int m_poller;
    int m_acordar;
    std::atomic_bool m_acordado = false;
};
