/*
 * Runs database tasks on a fixed pool of threads, each holding one connection that it opens
 * itself, and a watchdog thread. `enfileira` appends a task to the shared queue and releases one
 * semaphore count. An executor takes the front task under `m_trava`, records its id and deadline,
 * runs it outside the lock, then clears it. Every 100 ms the watchdog lowers the priority of
 * time-limited tasks that have run 200 ms or more, and cancels their statement once the deadline
 * passes. The queue and every `Executor` field are shared under `m_trava`. `inicia` blocks until
 * every executor has tried its connection, and the destructor runs `para`.
 */
#include "Executores.h"

#include "PrioridadeThread.h"

#include <QDeadlineTimer>
#include <QThread>

struct Executores::Executor
{
    std::unique_ptr<QThread> thread;
    ConexaoBanco *conexao = nullptr; // lives on the thread, while it runs
    long idThread = 0;
    quint64 atual = 0;               // id of the running task, 0 when idle
    qint64 inicio = 0;               // when the running task started (ms)
    qint64 limite = 0;               // when the running task's time is up (ms), 0 for none
    // Set when a cancel has been sent for the running task, so it is sent only once; cleared when
    // the executor starts its next task.
    bool cancelada = false;
    bool rebaixada = false;          // running at low priority
};

namespace {
constexpr int kIntervaloVigiaMs = 100;
// A task with a time limit that has run this long gives way to everything else.
constexpr qint64 kDemoraParaRebaixarMs = 200;
// Milliseconds on the monotonic clock; only differences and comparisons of these values are used.
qint64 Agora() { return QDeadlineTimer::current().deadline(); }
} // namespace

Executores::Executores(const Banco &banco, Acesso acesso, int quantidade)
    : m_banco(banco)
    , m_acesso(acesso)
{
    // A quantity of zero or less still gives one executor.
    for (int i = 0; i < qMax(1, quantidade); ++i)
        m_executores.push_back(std::make_unique<Executor>());
}

Executores::~Executores() { para(); }

std::optional<QString> Executores::inicia()
{
    for (const std::unique_ptr<Executor> &executor : m_executores) {
        // The raw pointer stays valid because `m_executores` owns each `Executor` for the object's
        // whole life.
        executor->thread.reset(QThread::create([this, e = executor.get()] { roda(*e); }));
        executor->thread->start();
    }
    m_vigia.reset(QThread::create([this] { vigia(); }));
    m_vigia->start();
    std::unique_lock trava(m_trava);
    // Returns once each executor has counted itself in `m_prontos`; `m_erro` then holds the first
    // opening error, if any.
    m_mudou.wait(trava, [this] { return m_prontos == int(m_executores.size()); });
    if (!m_erro.isEmpty())
        return m_erro;
    return std::nullopt;
}

void Executores::roda(Executor &executor)
{
    // The connection lives on this thread's stack; its address is published so that `vigia` and
    // `cancela` can cancel it, and it is withdrawn before the connection is destroyed.
    ConexaoBanco conexao(m_banco, m_acesso);
    {
        const std::lock_guard trava(m_trava);
        executor.conexao = &conexao;
        executor.idThread = IdDaThread();
        if (!conexao.erroAbertura().isEmpty() && m_erro.isEmpty())
            m_erro = conexao.erroAbertura();
        ++m_prontos;
    }
    m_mudou.notify_all();
    for (;;) {
        m_chamadas.acquire();
        Tarefa tarefa;
        {
            const std::lock_guard trava(m_trava);
            if (m_parar)
                break;
            if (m_fila.empty())
                continue; // its task was cancelled before it started
            tarefa = std::move(m_fila.front());
            m_fila.pop_front();
            executor.atual = tarefa.id;
            executor.inicio = Agora();
            // Example: prazoMs 30000 at time 1000 gives limite 31000; 0 leaves the task out of the
            // watchdog's checks.
            executor.limite = tarefa.prazoMs > 0 ? Agora() + tarefa.prazoMs : 0;
            executor.cancelada = false;
            // Done under the same lock that sets `atual`, so a cancel for this task from `vigia`
            // or `cancela` can reach the connection only after `comecaTarefa`.
            conexao.comecaTarefa();
        }
        // Runs outside the lock, so other tasks can be queued and cancelled meanwhile.
        tarefa.executa(conexao);
        {
            const std::lock_guard trava(m_trava);
            executor.atual = 0;
            if (std::exchange(executor.rebaixada, false))
                PrioridadeBaixa(executor.idThread, false);
        }
        tarefa = {}; // what the task holds is released outside the lock
    }
    const std::lock_guard trava(m_trava);
    executor.conexao = nullptr;
}

void Executores::vigia()
{
    std::unique_lock trava(m_trava);
    while (!m_mudou.wait_for(trava, std::chrono::milliseconds(kIntervaloVigiaMs), [this] { return m_parar; })) {
        const qint64 agora = Agora();
        for (const std::unique_ptr<Executor> &executor : m_executores) {
            if (!executor->atual || !executor->limite)
                continue;
            // Example: a task started at 1000 is lowered at the first check at or after 1200.
            if (!executor->rebaixada && agora - executor->inicio >= kDemoraParaRebaixarMs) {
                executor->rebaixada = true;
                PrioridadeBaixa(executor->idThread, true);
            }
            if (agora >= executor->limite && !executor->cancelada) {
                executor->cancelada = true;
                executor->conexao->cancela(ConexaoBanco::Cancelamento::Prazo);
            }
        }
    }
}

void Executores::enfileira(Tarefa tarefa)
{
    {
        const std::lock_guard trava(m_trava);
        if (m_parar)
            return;
        m_fila.push_back(std::move(tarefa));
    }
    m_chamadas.release();
}

void Executores::cancela(quint64 id)
{
    Tarefa descartada; // released outside the lock
    const std::lock_guard trava(m_trava);
    for (auto it = m_fila.begin(); it != m_fila.end(); ++it) {
        if (it->id == id) {
            descartada = std::move(*it);
            // The count released for this task stays; the executor that takes it finds one task
            // fewer and, on an empty queue, goes back to waiting.
            m_fila.erase(it);
            return;
        }
    }
    for (const std::unique_ptr<Executor> &executor : m_executores) {
        if (executor->atual == id && !executor->cancelada) {
            executor->cancelada = true;
            executor->conexao->cancela(ConexaoBanco::Cancelamento::Cliente);
        }
    }
}

void Executores::para()
{
    std::deque<Tarefa> descartadas;
    {
        const std::lock_guard trava(m_trava);
        // After a finished `para`, `m_parar` is set and `m_vigia` is null, so the destructor's
        // call returns here.
        if (m_parar && !m_vigia)
            return;
        m_parar = true;
        descartadas.swap(m_fila);
        for (const std::unique_ptr<Executor> &executor : m_executores) {
            // Running statements are cancelled so that the waits below do not last as long as the
            // statements.
            if (executor->atual && executor->conexao)
                executor->conexao->cancela(ConexaoBanco::Cancelamento::Cliente);
        }
    }
    m_mudou.notify_all();
    // One count per executor: each thread wakes, sees `m_parar` and leaves its loop.
    m_chamadas.release(std::ptrdiff_t(m_executores.size()));
    descartadas.clear();
    for (const std::unique_ptr<Executor> &executor : m_executores) {
        if (executor->thread)
            executor->thread->wait();
    }
    if (m_vigia)
        m_vigia->wait();
    m_vigia.reset();
}
