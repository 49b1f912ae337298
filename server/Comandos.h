#pragma once
// What the server does for each request, against the database and the programs folder. Every
// operation returns the reply text (8-bit, unframed). Thread-safe: the operations run on the
// executor threads, each with its own thread's connection.

#include "Banco.h"
#include "Limites.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct ConfiguracaoComandos
{
    QString programas;                                  // folder of the product and update programs
    int limiteLinhas = Limites::kLinhasConsulta;        // most rows a query reply may carry
    qsizetype limiteResposta = Limites::kMaiorResposta; // most bytes of a query reply's packet
    qint64 limitePrograma = Limites::kMaiorPrograma;    // largest program file sent, in bytes
};

// A logon terminal as the database holds it.
struct TerminalLogon
{
    int numero = 0;
    QString chave;
    QString nome;
    bool verificaVersao = false;
};

class Comandos
{
public:
    explicit Comandos(ConfiguracaoComandos configuracao);

    // The terminal `numero` when it exists and is not suspended; nullopt otherwise, with the
    // reason in *motivo.
    std::optional<TerminalLogon> terminalDoLogon(ConexaoBanco &conexao, int numero, QString *motivo) const;

    // CONSTERMRM: the record of an installation code not yet used; an unknown or spent code
    // gives the same fields without rows (so C_TERMINAL reads empty).
    QByteArray consultaTerminal(ConexaoBanco &conexao, QStringView codigo) const;
    // CONFTERMRM: marks the terminal installed, once, whichever server of the database is asked:
    // the one update decides, and a concurrent confirmation that lost finds the terminal installed.
    QByteArray confirmaInstalacao(ConexaoBanco &conexao, QStringView terminal) const;
    // RETAGUARDA: one SELECT naming no system object, run as the query user in the connection's
    // read-only transaction; a statement cancelled for its time limit gets an error reply.
    QByteArray retaguarda(ConexaoBanco &conexao, QStringView sql) const;
    // ARQUIVO: the product program as a packet with the blob field ARQUIVO.
    QByteArray programa(QStringView produto) const;
    // TF: the update program, same packet, as an "SF" reply.
    QByteArray atualizacao() const;

    // File name of the update program in the programs folder.
    static QString nomeAtualizacao();

private:
    std::optional<QByteArray> lePrograma(const QString &nome) const;

    ConfiguracaoComandos m_configuracao;
};
