// assistente-validar --codigo CODIGO [connection options]: validates an installation code against
// the central server exactly as the wizard's "Válidar código" button does, without windows.
// Messages the wizard would show go to standard error, one line each; a shown record goes to
// standard output as CAMPO=valor lines, then the page that would show it and NomeMarca.
// Exit status: 0 record shown, 1 usage (also an empty code), 2 connection or logon failed,
// 3 validation failed (query failed, invalid code, a record that no page shows).

#include "InicioSessao.h"
#include "JanelaTerminal.h"
#include "ModeloAssistente.h"
#include "OpcoesConexao.h"
#include "Transmissao.h"
#include "ValidacaoCodigo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

constexpr int kSaidaUso = 1;
constexpr int kSaidaConexao = 2;
constexpr int kSaidaValidacao = 3;

int statusDeSaida(ResultadoValidacao resultado)
{
    switch (resultado) {
    case ResultadoValidacao::Credenciado:
    case ResultadoValidacao::Firma: return 0;
    case ResultadoValidacao::CodigoVazio: return kSaidaUso;
    case ResultadoValidacao::FalhaConexao: return kSaidaConexao;
    case ResultadoValidacao::FalhaConsulta:
    case ResultadoValidacao::CodigoInvalido:
    case ResultadoValidacao::CadastroNaoMostrado: break;
    }
    return kSaidaValidacao;
}

void escreveRegistro(const ModeloAssistente &modelo, ResultadoValidacao resultado)
{
    QTextStream saida(stdout);
    saida.setEncoding(QStringConverter::Utf8);
    for (const Campo &campo : modelo.TEmpresa.campos())
        saida << campo.nome.toUpper() << '=' << modelo.TEmpresa.texto(campo.nome) << '\n';
    saida << "PAGINA=" << (resultado == ResultadoValidacao::Credenciado ? "PCredenciado" : "PFirma") << '\n';
    saida << "NomeMarca=" << modelo.NomeMarca << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    ModeloAssistente modelo(EnderecosServidor::doAmbiente(), FormaPasta::doSistema());
    CamposConexao &c = modelo.conexao;

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Valida um código de instalação no servidor central."));
    parser.addHelpOption();
    const QCommandLineOption codigo(QStringLiteral("codigo"), QStringLiteral("Código de instalação."), QStringLiteral("CODIGO"));
    const OpcoesConexao conexao(c);
    parser.addOption(codigo);
    conexao.adicionaA(parser);
    parser.process(aplicacao); // --help and unknown options end here (status 0 and 1)

    if (!parser.isSet(codigo) || !parser.positionalArguments().isEmpty()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return kSaidaUso;
    }
    modelo.ECodigo = parser.value(codigo);
    conexao.aplica(parser, c);

    const InicioSessao inicio;
    JanelaTerminal janela;
    TT link(janela, {inicio.NumeroTerminal, inicio.ChaveTerminal, {}});
    ValidacaoCodigo validacao(modelo, link, janela, inicio);
    const ResultadoValidacao resultado = validacao.BValidarClick();
    if (statusDeSaida(resultado) == 0)
        escreveRegistro(modelo, resultado);
    return statusDeSaida(resultado);
}
