#pragma once
// A server link as the wizard uses it, for driving a real server: a TT with a recording window,
// its program folder and log file in a temporary folder, connecting to one host and port.

#include "JanelaGravadora.h"
#include "Log.h"
#include "Textos.h"
#include "Transmissao.h"

#include <QTemporaryDir>

class LinkDeTeste
{
public:
    LinkDeTeste(quint16 porta, const QString &numero, const QString &chave, QString host = QStringLiteral("127.0.0.1"))
        : tt(janela, {numero, chave, pasta.path()})
        , m_porta(porta)
        , m_host(std::move(host))
    {
        DefineArquivoLog(pasta.filePath(QStringLiteral("logs.log")));
    }
    ~LinkDeTeste() { DefineArquivoLog(QString()); }

    // The wizard's connection: the connection page's server and port.
    QString conecta()
    {
        ParametrosConexao p;
        p.Cn_IP = m_host;
        p.Cn_F_PORTA = QString::number(m_porta);
        p.Cn_TERMINAL = tt.sessao.NumeroTerminal;
        p.Cn_CHAVE = tt.sessao.ChaveTerminal;
        return tt.Conectar(p);
    }
    // A request as the wizard makes it: one attempt, the usual reply time.
    QString pede(const QString &pedido) { return tt.Transmite(1, pedido, 90000); }

    QTemporaryDir pasta;
    JanelaGravadora janela;
    TT tt;

private:
    quint16 m_porta;
    QString m_host;
};

inline QString PedidoCodigo(QStringView codigo) { return QStringLiteral("CONSTERMRM") + Preenche(codigo, u" ", false, 10); }
inline QString PedidoConfirmacao(QStringView terminal) { return QStringLiteral("CONFTERMRM") + Preenche(terminal, u" ", false, 10); }
inline QString PedidoPrograma(QStringView produto) { return QStringLiteral("ARQUIVO") + Preenche(produto, u" ", false, 20); }
