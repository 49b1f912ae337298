#pragma once
// A fixed set of threads that run database work, each with its own connection to the database,
// all opened at start. Tasks wait in one queue and run in arrival order. A task may carry a time
// limit: a watchdog cancels its running statement once the limit has passed. A task can be
// cancelled by id: dropped while it waits, its statement cancelled while it runs. Stopping drops
// the waiting tasks without running them.

#include "Banco.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <vector>

class QThread;

class Executores
{
public:
    struct Tarefa
    {
        quint64 id = 0;
        int prazoMs = 0; // 0: no time limit
        std::function<void(ConexaoBanco &)> executa;
    };

    Executores(const Banco &banco, Acesso acesso, int quantidade);
    ~Executores();

    // Starts the threads and opens their connections; the error text when one cannot be opened.
    std::optional<QString> inicia();
    void enfileira(Tarefa tarefa);
    void cancela(quint64 id);
    void para();

private:
    struct Executor;
    void roda(Executor &executor);
    void vigia();

    const Banco &m_banco;
    Acesso m_acesso;
    std::mutex m_trava;
    std::condition_variable m_mudou; // started, stopping
    // One count per task queued (and one per executor at stop): wakes one executor. A semaphore,
    // not a condition variable, whose signal can block the worker thread that queues the task
    // while earlier waiters are still waking.
    std::counting_semaphore<> m_chamadas{0};
    std::deque<Tarefa> m_fila;
    std::vector<std::unique_ptr<Executor>> m_executores;
    std::unique_ptr<QThread> m_vigia;
    int m_prontos = 0;
    QString m_erro;
    bool m_parar = false;
};
