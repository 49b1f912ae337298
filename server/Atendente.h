#pragma once
// The protocol of one terminal session, server side, as pure steps: given the session state and
// one complete client message, it answers and returns the new state. Logon: the 71-byte message
// (terminal and token checked against the terminal key) -> "ST" with a fresh session key -> the
// client's "TT" -> "SL", or, for terminals set to check their version, "SU" -> "TV" -> "SM".
// Then commands ("TC"), version queries ("TV") and update requests ("TF"). Anything that breaks
// the logon ends the session; a bad request after it gets an "SE" reply. Thread-safe: steps that
// need the database or files run on the executor threads, the others where the session lives.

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
    QList<QByteArray> resposta; // reply frame to send, in pieces (none: nothing to send)
    bool encerra = false;     // close the session after sending the reply
    QString evento;           // what happened, for the log; empty for nothing worth a line
};

struct ConfiguracaoAtendimento
{
    QString versao = QStringLiteral("2.7"); // program version announced in "SM"
};

// Where a message is handled: at once, by the server's own statements (database lookups and
// program files), or by the client SQL path.
enum class Via { Imediata, Servidor, Consulta };

class Atendente
{
public:
    Atendente(const Comandos &comandos, ConfiguracaoAtendimento configuracao);

    // The whole 71-byte logon message, checked against the terminal's key in the database.
    Passo logon(QByteArrayView mensagem, ConexaoBanco &conexao) const;
    Via via(const EstadoAtendimento &estado, const QByteArray &texto) const;
    // One deciphered message; `conexao` is the executor's connection for the Servidor and
    // Consulta ways, null for the immediate one.
    Passo mensagem(const EstadoAtendimento &estado, const QByteArray &texto, ConexaoBanco *conexao) const;

private:
    QByteArray respondeConectada(const EstadoAtendimento &estado, const QByteArray &texto, ConexaoBanco *conexao,
                                 QString *evento) const;
    QByteArray executaComando(const EstadoAtendimento &estado, const QByteArray &texto, ConexaoBanco *conexao,
                              QString *evento) const;

    const Comandos &m_comandos;
    ConfiguracaoAtendimento m_configuracao;
};
