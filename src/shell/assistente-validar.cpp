// assistente-validar --codigo CODIGO [connection options]: validates an installation code against
// the central server exactly as the wizard's "Válidar código" button does, without windows.
// Messages the wizard would show go to standard error, one line each; a shown record goes to
// standard output as CAMPO=valor lines, then the page that would show it and NomeMarca.
// Exit status: 0 record shown, 1 usage (also an empty code), 2 connection or logon failed,
// 3 validation failed (query failed, invalid code, a record that no page shows).

#include "InicioSessao.h"
#include "JanelaTerminal.h"
#include "ModeloAssistente.h"
#include "OpcoesValidacao.h"
#include "Transmissao.h"
#include "ValidacaoCodigo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

void escreveRegistro(const ModeloAssistente &modelo, ResultadoValidacao resultado)
{
    QTextStream saida(stdout);
    saida.setEncoding(QStringConverter::Utf8);
    EscreveRegistro(modelo.TEmpresa, saida);
    saida << "PAGINA=" << (resultado == ResultadoValidacao::Credenciado ? "PCredenciado" : "PFirma") << '\n';
    saida << "NomeMarca=" << modelo.NomeMarca << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    ModeloAssistente modelo(EnderecosServidor::doAmbiente(), FormaPasta::doSistema());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Valida um código de instalação no servidor central."));
    parser.addHelpOption();
    const OpcoesValidacao opcoes(modelo);
    opcoes.acrescentaA(parser);
    parser.process(aplicacao); // --help and unknown options end here (status 0 and 1)

    if (!opcoes.temCodigo(parser) || !parser.positionalArguments().isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return SaidaUso;
    }
    opcoes.aplica(parser, modelo);

    const InicioSessao inicio;
    JanelaTerminal janela;
    TT link(janela, {inicio.NumeroTerminal, inicio.ChaveTerminal, {}});
    ValidacaoCodigo validacao(modelo, link, janela, inicio);
    const ResultadoValidacao resultado = validacao.BValidarClick();
    if (StatusDaValidacao(resultado) == 0)
        escreveRegistro(modelo, resultado);
    return StatusDaValidacao(resultado);
}
