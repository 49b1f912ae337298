#pragma once
// One connected terminal. Gathers the bytes the socket delivers and hands them, one step at a
// time, to the Atendente on the worker pool; sends each step's reply and closes the connection
// when the step says so. Lives on the server's thread; at most one step is in flight.
// A session that sends no complete logon within kPrazoLogonMs, or nothing for kPrazoOciosoMs, is
// closed, and so is one whose unanswered bytes exceed the Atendente's input limit.

#include "Atendente.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;
class QThreadPool;

class Sessao : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPrazoLogonMs = 30'000;
    static constexpr int kPrazoOciosoMs = 15 * 60'000;

    Sessao(QTcpSocket *socket, const Atendente &atendente, QThreadPool &trabalhadores, QObject *parent);

signals:
    void encerrada();

private:
    void recebe();
    void agenda();
    void conclui(const Passo &passo);
    void encerra(const QString &motivo);
    void registra(const QString &texto) const;

    QTcpSocket *m_socket;
    const Atendente &m_atendente;
    QThreadPool &m_trabalhadores;
    QString m_origem;
    EstadoAtendimento m_estado;
    QByteArray m_entrada;
    QTimer m_prazo;
    bool m_ocupada = false;
    bool m_chegouMais = false;
    bool m_encerrando = false;
};
