/*
 * Joins the installation-code option with the connection options, and maps a validation result to
 * the tool's exit status.
 */
#include "OpcoesValidacao.h"

OpcoesValidacao::OpcoesValidacao(const ModeloAssistente &modelo)
    : m_codigo(QStringLiteral("codigo"), QStringLiteral("Código de instalação."), QStringLiteral("CODIGO"))
    , m_conexao(modelo.conexao)
{
}

void OpcoesValidacao::acrescentaA(QCommandLineParser &parser) const
{
    parser.addOption(m_codigo);
    m_conexao.adicionaA(parser);
}

void OpcoesValidacao::aplica(const QCommandLineParser &parser, ModeloAssistente &modelo) const
{
    modelo.ECodigo = parser.value(m_codigo);
    m_conexao.aplica(parser, modelo.conexao);
}

int StatusDaValidacao(ResultadoValidacao resultado)
{
    // Both record kinds give 0. The three failure kinds leave the switch and reach SaidaValidacao,
    // as would any value not listed.
    switch (resultado) {
    case ResultadoValidacao::Credenciado:
    case ResultadoValidacao::Firma: return 0;
    case ResultadoValidacao::CodigoVazio: return SaidaUso;
    case ResultadoValidacao::FalhaConexao: return SaidaConexao;
    case ResultadoValidacao::FalhaConsulta:
    case ResultadoValidacao::CodigoInvalido:
    case ResultadoValidacao::CadastroNaoMostrado: break;
    }
    return SaidaValidacao;
}
