// exporta-folha --fechamento C --firma F --pasta DIR --layout N [--pago] [connection options]:
// logs on to the central server as the wizard's terminal and writes the payroll file of a company's
// closing, as TT.GeraArquivo does. Each message goes to standard error as one line
// "caption: text". Exit status: 0 the export ended with "Geração concluida.", 1 usage,
// 2 connection or logon failed, 3 any other outcome.

#include "ConexaoAssistente.h"
#include "GeraArquivo.h"
#include "InicioSessao.h"
#include "JanelaTerminal.h"
#include "OpcoesConexao.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kSaidaUso = 1;
constexpr int kSaidaConexao = 2;
constexpr int kSaidaGeracao = 3;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    CamposConexao c;
    c.EIPServidor = EnderecosServidor::doAmbiente().servidor;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Gera o arquivo de desconto em folha de um fechamento de uma empresa."));
    parser.addHelpOption();
    const QCommandLineOption fechamento(QStringLiteral("fechamento"), QStringLiteral("Número do fechamento."), QStringLiteral("C"));
    const QCommandLineOption firma(QStringLiteral("firma"), QStringLiteral("Código da empresa."), QStringLiteral("F"));
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("Pasta de saída (termina com a barra)."), QStringLiteral("DIR"));
    const QCommandLineOption layout(QStringLiteral("layout"), QStringLiteral("Número do layout, 1 a 25."), QStringLiteral("N"));
    const QCommandLineOption pago(QStringLiteral("pago"), QStringLiteral("Inclui as compras já marcadas como pagas."));
    const OpcoesConexao conexao(c);
    parser.addOptions({fechamento, firma, pasta, layout, pago});
    conexao.adicionaA(parser);
    parser.process(aplicacao); // --help and unknown options end here (status 0 and 1)

    bool layoutNumero = false;
    const int numeroLayout = parser.value(layout).toInt(&layoutNumero);
    if (!parser.isSet(fechamento) || !parser.isSet(firma) || !parser.isSet(pasta) || !layoutNumero
        || !parser.positionalArguments().isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return kSaidaUso;
    }
    conexao.aplica(parser, c);

    const InicioSessao inicio;
    JanelaTerminal janela;
    TT link(janela, {inicio.NumeroTerminal, inicio.ChaveTerminal, {}});
    const QString conectou = link.Conectar(ArgumentosConexao(c, inicio));
    if (conectou != u"CONECTADO") {
        janela.mostraAviso({conectou, kTituloFolha, IconeAviso::Erro});
        return kSaidaConexao;
    }
    const bool concluida = GeraArquivo(link, PedidoFolha{parser.value(fechamento), parser.value(firma), parser.value(pasta),
                                                          numeroLayout, parser.isSet(pago)});
    return concluida ? 0 : kSaidaGeracao;
}
