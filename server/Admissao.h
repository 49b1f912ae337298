#pragma once
// Who may come in, shared by the worker threads: sessions in total and per source address, and
// client statements in flight per source address. Refused connections are logged at most once a
// second per cause, with the count of those not logged.

#include <QHash>
#include <QHostAddress>
#include <QString>

#include <functional>
#include <mutex>

class Admissao
{
public:
    Admissao(int sessoes, int sessoesPorOrigem, int consultasPorOrigem);

    // A new connection from `origem`: true when it may become a session; *motivo otherwise.
    bool admiteSessao(const QHostAddress &origem, QString *motivo);
    void liberaSessao(const QHostAddress &origem);
    int sessoes() const;

    // A statement may start for a session from `origem`. liberaConsulta() calls `aoLiberar` when
    // sessions of that address were left waiting for a turn.
    bool reservaConsulta(const QHostAddress &origem);
    void esperaConsulta(const QHostAddress &origem);
    void desisteConsulta(const QHostAddress &origem);
    void liberaConsulta(const QHostAddress &origem);
    void aoLiberar(std::function<void()> funcao) { m_aoLiberar = std::move(funcao); }

    void registraRecusa(const QHostAddress &origem, const QString &motivo);

private:
    struct Contagem
    {
        int sessoes = 0;
        int consultas = 0;
        int esperando = 0;
    };
    void apagaSeVazia(const QHostAddress &origem);

    const int m_maximoSessoes;
    const int m_sessoesPorOrigem;
    const int m_consultasPorOrigem;
    mutable std::mutex m_trava;
    QHash<QHostAddress, Contagem> m_origens;
    int m_sessoes = 0;
    std::function<void()> m_aoLiberar;
    qint64 m_ultimoRegistro = 0;
    int m_naoRegistradas = 0;
};
