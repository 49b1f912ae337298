#pragma once
// One connected terminal, as its worker thread keeps it: the socket, where the session stands in
// the protocol, the bytes received and not yet handled, the reply bytes not yet sent, the
// request in flight (at most one) and the deadlines that close it.

#include "Atendente.h"
#include "Protocolo.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>

struct Sessao
{
    Sessao(quint64 id, int descritor, QHostAddress origem, quint16 porta, qsizetype maiorQuadro)
        : id(id)
        , descritor(descritor)
        , origem(std::move(origem))
        , rotulo(QStringLiteral("%1:%2").arg(this->origem.toString()).arg(porta))
        , quadros(maiorQuadro)
    {
    }

    const quint64 id;
    const int descritor;
    const QHostAddress origem;
    const QString rotulo; // address:port, for the log

    EstadoAtendimento estado;
    QByteArray entrada;     // bytes received and not yet taken by a message
    Protocolo::LeitorQuadros quadros;  // the scan of the frame at the start of `entrada`
    QList<QByteArray> saida;         // reply frames not yet sent whole
    qsizetype enviadosDoPrimeiro = 0; // bytes of the first one already sent
    qsizetype saidaPendente = 0;      // bytes queued and not yet sent

    quint64 tarefa = 0;          // the request in flight, 0 when none
    bool consultaEmCurso = false; // the request in flight holds a client statement turn of its address
    QByteArray consultaAguardando; // a client statement waiting for a turn of its address
    bool encerrando = false;     // closes once its output is sent
    bool legivel = false;        // bytes may be waiting in the socket (not read since it said so)

    // Deadlines (monotonic ms); 0 when not running.
    qint64 prazoLogon = 0;
    qint64 prazoOcioso = 0;
    qint64 prazoQuadro = 0;
    qint64 prazoEscrita = 0;
};
