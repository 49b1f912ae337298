#include "OpcoesValidacao.h"

OpcoesValidacao::OpcoesValidacao(const ModeloAssistente &modelo)
    : m_codigo(QStringLiteral("codigo"), QStringLiteral("Código de instalação."), QStringLiteral("CODIGO"))
    , m_host(QStringLiteral("host"), QStringLiteral("Servidor (padrão %1).").arg(modelo.conexao.EIPServidor),
             QStringLiteral("HOST"), modelo.conexao.EIPServidor)
    , m_porta(QStringLiteral("porta"), QStringLiteral("Porta do servidor (padrão %1).").arg(modelo.conexao.EPorta),
              QStringLiteral("PORTA"), modelo.conexao.EPorta)
    , m_proxy(QStringLiteral("proxy"), QStringLiteral("Servidor proxy."), QStringLiteral("HOST"))
    , m_portaProxy(QStringLiteral("porta-proxy"), QStringLiteral("Porta do proxy."), QStringLiteral("PORTA"))
    , m_usuarioProxy(QStringLiteral("usuario-proxy"), QStringLiteral("Usuário do proxy."), QStringLiteral("U"))
    , m_senhaProxy(QStringLiteral("senha-proxy"), QStringLiteral("Senha do proxy."), QStringLiteral("S"))
    , m_autenticarProxy(QStringLiteral("autenticar-proxy"), QStringLiteral("Habilita a autenticação do proxy."))
{
}

void OpcoesValidacao::acrescentaA(QCommandLineParser &parser) const
{
    parser.addOptions({m_codigo, m_host, m_porta, m_proxy, m_portaProxy, m_usuarioProxy, m_senhaProxy, m_autenticarProxy});
}

void OpcoesValidacao::aplica(const QCommandLineParser &parser, ModeloAssistente &modelo) const
{
    CamposConexao &c = modelo.conexao;
    modelo.ECodigo = parser.value(m_codigo);
    c.EIPServidor = parser.value(m_host);
    c.EPorta = parser.value(m_porta);
    c.EProxy = parser.value(m_proxy);
    c.EPortaProxy = parser.value(m_portaProxy);
    c.EUsuario = parser.value(m_usuarioProxy);
    c.ESenhaProxy = parser.value(m_senhaProxy);
    c.CAutenticarProxy = parser.isSet(m_autenticarProxy);
}

int StatusDaValidacao(ResultadoValidacao resultado)
{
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
