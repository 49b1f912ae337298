// assistente-capturas PASTA [CODIGO_CREDENCIADO CODIGO_FIRMA]: builds the real main window as the
// program does, shows it on the current display, validates a module merchant's code, recovers an
// old module file, installs the module (into a temporary folder; the system's services are only
// recorded), validates a company's code and saves a PNG of each page into PASTA. Without codes it
// answers the wizard itself from a scripted loopback server; with codes it uses the server of
// ASSISTENTE_SERVIDOR (port ASSISTENTE_PORTA, default 21027), whose module code it spends. Used by
// scripts/screenshot under Xvfb.

#include "Envelope.h"
#include "PaginaCodigo.h"
#include "ParScriptado.h"
#include "PlataformaGravada.h"
#include "ServicosGravados.h"
#include "Registros.h"
#include "TFPrincipal.h"
#include "Traducoes.h"
#include "Transmissao.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

void salva(TFPrincipal &janela, const QString &pasta, const QString &nome)
{
    QTest::qWait(300);
    const QPixmap imagem = janela.screen()->grabWindow(janela.winId());
    const QString arquivo = QDir(pasta).filePath(nome + QStringLiteral(".png"));
    imagem.save(arquivo);
    std::printf("%s\n", qPrintable(arquivo));
}

void mostra(TFPrincipal &janela, Pagina pagina)
{
    janela.modelo().paginaAtual = pagina;
    janela.camposMudaram();
}

void valida(TFPrincipal &janela, const QString &codigo)
{
    auto *edit = janela.findChild<QLineEdit *>(QStringLiteral("ECodigo"));
    edit->setText(codigo);
    janela.modelo().ECodigo = codigo;
    janela.findChild<QPushButton *>(QStringLiteral("BValidar"))->click();
}

// An old module configuration file, as an earlier installation left it.
QString arquivoModuloAntigo(const QTemporaryDir &pasta)
{
    const QString nome = pasta.filePath(QStringLiteral("quorvex-antigo.dll"));
    QFile arquivo(nome);
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write(Para8Bits(GravaConfiguracao(u"PASTAPDV=C:\\PDV\\ENTRADA=PASTAPDV\r\n"
                                                  u"PASTARET=C:\\PDV\\SAIDA=PASTARET\r\nFILTRO=REQ=FILTRO\r\n"
                                                  u"IP=central.orbita.example=IP\r\nPORTA=21027=PORTA\r\n"
                                                  u"PROXYP=3128=PROXYP\r\nLAYOUT=Padrão Veltra V 2.9=LAYOUT\r\n"
                                                  u"CEXECUTAWINDOWS=True=CEXECUTAWINDOWS\r\n"
                                                  u"PORTALOCAL=21028=PORTALOCAL\r\nCX25=True=CX25\r\n")));
    return nome;
}

void clica(TFPrincipal &janela, const char *botao)
{
    janela.findChild<QPushButton *>(QLatin1String(botao))->click();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication aplicacao(argc, argv);
    CarregaTraducoesQt();
    const QStringList args = aplicacao.arguments();
    if (args.size() != 2 && args.size() != 4) {
        std::fputs("uso: assistente-capturas PASTA [CODIGO_CREDENCIADO CODIGO_FIRMA]\n", stderr);
        return 1;
    }
    const QString pasta = args.at(1);
    QDir().mkpath(pasta);

    ParScriptado par;
    QString credenciado = args.value(2), firma = args.value(3);
    QString porta = qEnvironmentVariable("ASSISTENTE_PORTA", QStringLiteral("21027"));
    if (credenciado.isEmpty()) {
        credenciado = QStringLiteral("7713/20950");
        firma = QStringLiteral("2291/57308");
        par.quandoComecar(pedidoDoCodigo(credenciado), respostaRegistro(registroCredenciado(QStringLiteral("R"))));
        par.quandoComecar(pedidoDoCodigo(firma), respostaRegistro(registroFirma(QStringLiteral("F"))));
        par.quandoComecar(tc("   ARQUIVO"), respostaSC({{QStringLiteral("ARQUIVO"), TipoCampo::Blob, 0, 0}},
                                                      {{QByteArray("programa do módulo")}}));
        par.quandoComecar(tc("CONFTERMRM"), "SI00000 G_V_P");
        // The connection page shows its start values, so the scripted server takes the default port
        // on an address of its own (when that port is taken, a free one, shown as it is).
        const bool portaPadrao = par.ouveEm(QHostAddress(QStringLiteral("127.0.0.7")), porta.toUShort());
        if (!portaPadrao)
            porta = QString::number(par.porta());
        qputenv("ASSISTENTE_SERVIDOR", portaPadrao ? "127.0.0.7" : "127.0.0.1");
    }

    PlataformaGravada plataforma; // message boxes are printed, never shown
    ServicosGravados sistema;
    TFPrincipal janela(plataforma, sistema, {args.first(), QStringLiteral("2")});
    TT T(janela, {janela.inicio().NumeroTerminal, janela.inicio().ChaveTerminal, QDir::tempPath()});
    janela.usaLink(T);
    janela.modelo().conexao.EPorta = porta;
    janela.camposMudaram();
    janela.show();

    salva(janela, pasta, QStringLiteral("1-boas-vindas"));
    mostra(janela, Pagina::PCodigo);
    salva(janela, pasta, QStringLiteral("2-codigo"));
    valida(janela, credenciado);
    salva(janela, pasta, QStringLiteral("3-credenciado"));
    mostra(janela, Pagina::PQuorvex);
    salva(janela, pasta, QStringLiteral("5-quorvex"));
    const QTemporaryDir temporaria;
    janela.modelo().quorvex.EMArquivoAntigo = arquivoModuloAntigo(temporaria);
    clica(janela, "BMRecupera");
    salva(janela, pasta, QStringLiteral("5-quorvex-recuperado"));
    mostra(janela, Pagina::PTerminais);
    salva(janela, pasta, QStringLiteral("6-terminais"));
    DefinePasta(janela.modelo(), temporaria.path());
    clica(janela, "BInstala");
    salva(janela, pasta, QStringLiteral("7-instalado"));
    mostra(janela, Pagina::PCodigo);
    valida(janela, firma);
    salva(janela, pasta, QStringLiteral("4-firma"));

    // The one message a good run shows is the completed installation.
    int inesperados = 0;
    for (const Aviso &aviso : std::as_const(plataforma.avisos)) {
        std::fprintf(stderr, "%s\n", qPrintable(AvisoEmLinha(aviso)));
        inesperados += aviso.texto != u"Instalação concluida";
    }
    return inesperados == 0 ? 0 : 2;
}
