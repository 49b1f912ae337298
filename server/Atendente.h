#pragma once
// The protocol of one terminal session, server side, as a pure step function: given the session
// state and the bytes received so far, it takes the first complete message, answers it and
// returns the new state. Logon: the 71-byte message (terminal and token checked against the
// terminal key) -> "ST" with a fresh session key -> the client's "TT" -> "SL", or, for terminals
// set to check their version, "SU" -> "TV" -> "SM". Then commands ("TC"), version queries ("TV")
// and update requests ("TF"). Anything that breaks the logon ends the session; a bad request
// after it gets an "SE" reply. Thread-safe: steps run on the worker threads.

#include "Comandos.h"

#include <QByteArray>
#include <QString>

// Where one session stands in the protocol: its phase, its terminal and its session key.
struct EstadoAtendimento
{
    enum class Fase { Logon, Terminal, Versao, Conectada };
    Fase fase = Fase::Logon;
    TerminalLogon terminal;
    QString chaveSessao;
};

struct Passo
{
    EstadoAtendimento estado;
    qsizetype consumidos = 0; // bytes of the input taken by this step (0: wait for more)
    QByteArray resposta;      // reply frame to send, possibly empty
    bool encerra = false;     // close the session after sending the reply
    QString evento;           // what happened, for the log; empty for nothing worth a line
};

struct ConfiguracaoAtendimento
{
    QString versao = QStringLiteral("2.7"); // program version announced in "SM"
    qsizetype limiteQuadro = 256 * 1024;    // largest client frame accepted
};

class Atendente
{
public:
    Atendente(const Comandos &comandos, ConfiguracaoAtendimento configuracao);

    Passo atende(const EstadoAtendimento &estado, QByteArrayView entrada) const;

    qsizetype limiteEntrada() const;

private:
    Passo logon(const EstadoAtendimento &estado, QByteArrayView entrada) const;
    Passo mensagem(const EstadoAtendimento &estado, QByteArrayView entrada) const;
    QByteArray respondeConectada(const EstadoAtendimento &estado, const QByteArray &texto, QString *evento) const;
    QByteArray executaComando(const EstadoAtendimento &estado, const QByteArray &texto, QString *evento) const;

    const Comandos &m_comandos;
    ConfiguracaoAtendimento m_configuracao;
};
