#pragma once
// One worker thread of the server: an event loop over the sockets of its own sessions (and the
// shared listening socket, which wakes one worker per connection). It reads and frames what
// arrives, answers the steps that need no database at once, hands the others to the executors
// and sends their replies when they come back. Deadlines are looked at a few times a second.

#include "Sessao.h"
#include "Soquetes.h"

#include <QHash>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class Servidor;

class Trabalhador
{
public:
    Trabalhador(Servidor &servidor, int escuta);
    ~Trabalhador();

    void inicia();
    void para();
    // From any thread: the outcome of a session's request (dropped when the session is gone).
    void entrega(quint64 sessao, quint64 tarefa, Passo passo);
    // From any thread: another look at sessions waiting for a statement turn.
    void acorda() { m_poller.acorda(); }
    int sessoes() const { return m_quantidade; }

private:
    struct Entrega
    {
        quint64 sessao;
        quint64 tarefa;
        Passo passo;
    };

    void laco();
    void aceita();
    // Whether the session takes input now: no request in flight, not closing, its output below
    // the limit.
    bool tomaEntrada(const Sessao &sessao) const;
    // Reads and handles what its socket holds, as long as the session takes input.
    void le(Sessao &sessao);
    void trataEntrada(Sessao &sessao);
    void trataMensagem(Sessao &sessao, const QByteArray &texto);
    void despacha(Sessao &sessao, Via via, QByteArray texto);
    void aplica(Sessao &sessao, Passo passo);
    void escreve(Sessao &sessao);
    void recusa(Sessao &sessao, const QString &motivo);
    void fecha(Sessao &sessao, const QString &motivo);
    void recebeEntregas();
    void retomaConsultas();
    void verificaPrazos();

    Servidor &m_servidor;
    const int m_escuta;
    Poller m_poller;
    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_parar = false;
    QHash<quint64, Sessao *> m_sessoes;
    QList<quint64> m_esperandoConsulta; // sessions waiting for a statement turn, in arrival order
    std::atomic_int m_quantidade = 0;
    qint64 m_aceitePausadoAte = 0;
    std::mutex m_travaEntregas;
    std::vector<Entrega> m_entregas;
    std::vector<char> m_leitura = std::vector<char>(64 * 1024); // what one read takes from a socket
};
