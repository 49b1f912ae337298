#pragma once
// What the server does for each request, against the database and the programs folder. Every
// operation returns the reply text (8-bit, unframed). Thread-safe: the operations run on the
// worker threads, each on its own thread's connection.

#include "Banco.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct ConfiguracaoComandos
{
    QString programas;                 // folder of the product and update programs
    int limiteLinhas = 50000;          // most rows a query reply may carry
    qint64 limitePrograma = 64 << 20;  // largest program file sent, in bytes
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
    Comandos(const Banco &banco, ConfiguracaoComandos configuracao);

    // The terminal `numero` when it exists and is not suspended; nullopt otherwise, with the
    // reason in *motivo.
    std::optional<TerminalLogon> terminalDoLogon(int numero, QString *motivo) const;

    // CONSTERMRM: the record of an installation code not yet used; an unknown or spent code
    // gives the same fields without rows (so C_TERMINAL reads empty).
    QByteArray consultaTerminal(QStringView codigo) const;
    // CONFTERMRM: marks the terminal installed, once.
    QByteArray confirmaInstalacao(QStringView terminal) const;
    // RETAGUARDA: one SELECT, run as the read-only user in a transaction that is rolled back.
    QByteArray retaguarda(QStringView sql) const;
    // ARQUIVO: the product program as a packet with the blob field ARQUIVO.
    QByteArray programa(QStringView produto) const;
    // TF: the update program, same packet, as an "SF" reply.
    QByteArray atualizacao() const;

    // File name of the update program in the programs folder.
    static QString nomeAtualizacao();

private:
    std::optional<QByteArray> lePrograma(const QString &nome) const;

    const Banco &m_banco;
    ConfiguracaoComandos m_configuracao;
};
