/*
 * Counts sessions in total and per source address, plus statements running and sessions waiting
 * per address, all behind one mutex so the worker threads can call it concurrently. admiteSessao
 * and liberaSessao bracket a session's life, reservaConsulta and liberaConsulta bracket one
 * statement, and esperaConsulta and desisteConsulta mark a session that found no free slot. An
 * address's entry is erased once all three of its counts are back to zero. registraRecusa writes
 * at most one refusal line per second across all addresses and causes, and counts the ones it
 * skips.
 */
#include "Admissao.h"

#include "Registro.h"

#include <QDeadlineTimer>

Admissao::Admissao(int sessoes, int sessoesPorOrigem, int consultasPorOrigem)
    : m_maximoSessoes(sessoes)
    , m_sessoesPorOrigem(sessoesPorOrigem)
    , m_consultasPorOrigem(consultasPorOrigem)
{
}

bool Admissao::admiteSessao(const QHostAddress &origem, QString *motivo)
{
    const std::lock_guard trava(m_trava);
    // The total limit is checked before any per-address entry is touched, so a refusal for a full
    // server leaves the map unchanged.
    if (m_sessoes >= m_maximoSessoes) {
        *motivo = QStringLiteral("limite de %1 sessões").arg(m_maximoSessoes);
        return false;
    }
    Contagem &contagem = m_origens[origem];
    if (contagem.sessoes >= m_sessoesPorOrigem) {
        *motivo = QStringLiteral("limite de %1 sessões por origem").arg(m_sessoesPorOrigem);
        return false;
    }
    // Both counters rise together; liberaSessao lowers both, so each admitted session needs
    // exactly one liberaSessao.
    ++contagem.sessoes;
    ++m_sessoes;
    return true;
}

// Callers already hold m_trava; it does not lock again because std::mutex is not recursive and a
// second lock would deadlock.
void Admissao::apagaSeVazia(const QHostAddress &origem)
{
    const auto it = m_origens.find(origem);
    if (it != m_origens.end() && it->sessoes == 0 && it->consultas == 0 && it->esperando == 0)
        m_origens.erase(it);
}

void Admissao::liberaSessao(const QHostAddress &origem)
{
    const std::lock_guard trava(m_trava);
    --m_origens[origem].sessoes;
    --m_sessoes;
    apagaSeVazia(origem);
}

int Admissao::sessoes() const
{
    const std::lock_guard trava(m_trava);
    return m_sessoes;
}

bool Admissao::reservaConsulta(const QHostAddress &origem)
{
    const std::lock_guard trava(m_trava);
    Contagem &contagem = m_origens[origem];
    // There is no server-wide statement limit, only this per-address one. A refusal does not mark
    // the session as waiting: the caller must call esperaConsulta for that.
    if (contagem.consultas >= m_consultasPorOrigem)
        return false;
    ++contagem.consultas;
    return true;
}

void Admissao::esperaConsulta(const QHostAddress &origem)
{
    const std::lock_guard trava(m_trava);
    ++m_origens[origem].esperando;
}

void Admissao::desisteConsulta(const QHostAddress &origem)
{
    const std::lock_guard trava(m_trava);
    --m_origens[origem].esperando;
    apagaSeVazia(origem);
}

void Admissao::liberaConsulta(const QHostAddress &origem)
{
    bool alguemEspera = false;
    {
        const std::lock_guard trava(m_trava);
        Contagem &contagem = m_origens[origem];
        --contagem.consultas;
        alguemEspera = contagem.esperando > 0;
        apagaSeVazia(origem);
    }
    // The callback runs after the lock is released, so it can call back into this object, for
    // example reservaConsulta, without deadlocking.
    if (alguemEspera && m_aoLiberar)
        m_aoLiberar();
}

void Admissao::registraRecusa(const QHostAddress &origem, const QString &motivo)
{
    QString linha;
    {
        const std::lock_guard trava(m_trava);
        const qint64 agora = QDeadlineTimer::current().deadline();
        // Uses monotonic milliseconds. With the last line written at 5000, a refusal at 5400 is
        // only counted; one at 6100 is written with "e mais N" and resets the count.
        if (agora - m_ultimoRegistro < 1000) {
            ++m_naoRegistradas;
            return;
        }
        linha = QStringLiteral("%1 conexão recusada: %2").arg(origem.toString(), motivo);
        if (m_naoRegistradas > 0)
            linha += QStringLiteral(" (e mais %1 recusadas no último segundo)").arg(m_naoRegistradas);
        m_ultimoRegistro = agora;
        m_naoRegistradas = 0;
    }
    RegistraEvento(linha);
}
