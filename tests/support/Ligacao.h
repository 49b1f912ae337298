#pragma once
// Test fixture: a server link TT with a recording window, against a scripted loopback peer, with
// its program folder and log file in a temporary folder.

#include "ConjuntoDados.h"
#include "JanelaGravadora.h"
#include "Log.h"
#include "ParScriptado.h"
#include "Textos.h"
#include "Transmissao.h"

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

class Ligacao
{
public:
    Ligacao()
        : tt(janela, {QStringLiteral("4890"), QStringLiteral("KTRWMZ"), pasta.path()})
    {
        DefineArquivoLog(pasta.filePath(QStringLiteral("logs.log")));
    }
    ~Ligacao() { DefineArquivoLog(QString()); }

    ParametrosConexao parametros() const
    {
        ParametrosConexao p;
        p.Cn_IP = QStringLiteral("127.0.0.1");
        p.Cn_F_PORTA = QString::number(par.porta());
        p.Cn_TERMINAL = QStringLiteral("4890");
        p.Cn_CHAVE = QStringLiteral("KTRWMZ");
        return p;
    }
    QString conecta() { return tt.Conectar(parametros()); }

    QStringList linhasDoLog() const
    {
        QFile arquivo(pasta.filePath(QStringLiteral("logs.log")));
        if (!arquivo.open(QIODevice::ReadOnly))
            return {};
        QStringList linhas;
        for (const QByteArray &linha : arquivo.readAll().split('\n')) {
            if (!linha.isEmpty())
                linhas << QString::fromLatin1(linha.trimmed()).section(u' ', 2); // without date and time
        }
        return linhas;
    }

    QTemporaryDir pasta;
    JanelaGravadora janela;
    ParScriptado par;
    TT tt;
};

// A loopback port where nobody listens.
inline QString portaFechada()
{
    QTcpServer servidor;
    servidor.listen(QHostAddress::LocalHost, 0);
    return QString::number(servidor.serverPort());
}

// A command message as the workstation sends it for terminal 4890.
inline QByteArray tc(const QByteArray &resto)
{
    return "TC" + Preenche(u"4890", u" ", false, 11).toLatin1() + resto;
}

// An "SC" reply text with a data packet of the given fields and rows.
inline QByteArray respostaSC(const QList<Campo> &campos, const QList<QVariantList> &linhas)
{
    ConjuntoDados dados;
    dados.defineCampos(campos);
    dados.abre();
    for (const QVariantList &linha : linhas)
        dados.acrescentaLinha(linha);
    return "SC" + dados.xml() + "G_V_P";
}

inline Campo texto(const char *nome, int largura = 40)
{
    return {QString::fromLatin1(nome), TipoCampo::Texto, largura, 0};
}

inline Campo inteiro(const char *nome)
{
    return {QString::fromLatin1(nome), TipoCampo::Inteiro, 0, 0};
}

// The logon's "SU" reply naming the terminal, and the "SM" version reply.
inline QByteArray respostaSU(const QString &nome)
{
    return "SU0000000" + nome.toLatin1().leftJustified(50, ' ') + "G_V_P";
}

inline QByteArray respostaSM(const QByteArray &versao)
{
    return "SM " + versao.rightJustified(9, ' ') + "G_V_P";
}

// An "SF" reply carrying the update program.
inline QByteArray respostaSF(const QByteArray &programa)
{
    return "SF" + respostaSC({{QStringLiteral("Arquivo"), TipoCampo::Blob, 0, 0}}, {{programa}}).mid(2);
}
