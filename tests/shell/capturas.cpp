// assistente-capturas PASTA [CODIGO_CREDENCIADO CODIGO_FIRMA]: builds the real main window as the
// program does, shows it on the current display, validates a module merchant's code and a
// company's code and saves a PNG of each page into PASTA. Without codes it answers the wizard
// itself from a scripted loopback server; with codes it uses the server of ASSISTENTE_SERVIDOR
// (port ASSISTENTE_PORTA, default 21027). Used by scripts/screenshot under Xvfb.

#include "ParScriptado.h"
#include "PlataformaGravada.h"
#include "ServicosGravados.h"
#include "Registros.h"
#include "TFPrincipal.h"
#include "Transmissao.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication aplicacao(argc, argv);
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
        porta = QString::number(par.porta());
        qputenv("ASSISTENTE_SERVIDOR", "127.0.0.1");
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
    mostra(janela, Pagina::PTerminais);
    salva(janela, pasta, QStringLiteral("6-terminais"));
    mostra(janela, Pagina::PCodigo);
    valida(janela, firma);
    salva(janela, pasta, QStringLiteral("4-firma"));

    for (const Aviso &aviso : std::as_const(plataforma.avisos))
        std::fprintf(stderr, "%s\n", qPrintable(AvisoEmLinha(aviso)));
    return plataforma.avisos.isEmpty() ? 0 : 2;
}
