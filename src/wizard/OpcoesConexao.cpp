/*
 * Declares the connection group's command-line options, with help texts that show the defaults
 * taken from the given fields. It registers the options on a parser and copies the parsed values
 * back into connection fields. adicionaA has to run before the parser processes the arguments, and
 * aplica after.
 */
#include "OpcoesConexao.h"

// Only host and port carry default values, so parser.value returns those defaults when the option
// is absent; the proxy options have none and yield empty text.
OpcoesConexao::OpcoesConexao(const CamposConexao &padrao)
    : m_host(QStringLiteral("host"), QStringLiteral("Servidor (padrão %1).").arg(padrao.EIPServidor), QStringLiteral("HOST"),
             padrao.EIPServidor)
    , m_porta(QStringLiteral("porta"), QStringLiteral("Porta do servidor (padrão %1).").arg(padrao.EPorta), QStringLiteral("PORTA"),
              padrao.EPorta)
    , m_proxy(QStringLiteral("proxy"), QStringLiteral("Servidor proxy."), QStringLiteral("HOST"))
    , m_portaProxy(QStringLiteral("porta-proxy"), QStringLiteral("Porta do proxy."), QStringLiteral("PORTA"))
    , m_usuarioProxy(QStringLiteral("usuario-proxy"), QStringLiteral("Usuário do proxy."), QStringLiteral("U"))
    , m_senhaProxy(QStringLiteral("senha-proxy"), QStringLiteral("Senha do proxy."), QStringLiteral("S"))
    , m_autenticarProxy(QStringLiteral("autenticar-proxy"), QStringLiteral("Habilita a autenticação do proxy."))
{
}

void OpcoesConexao::adicionaA(QCommandLineParser &parser) const
{
    parser.addOptions({m_host, m_porta, m_proxy, m_portaProxy, m_usuarioProxy, m_senhaProxy, m_autenticarProxy});
}

void OpcoesConexao::aplica(const QCommandLineParser &parser, CamposConexao &c) const
{
    c.EIPServidor = parser.value(m_host);
    c.EPorta = parser.value(m_porta);
    c.EProxy = parser.value(m_proxy);
    c.EPortaProxy = parser.value(m_portaProxy);
    c.EUsuario = parser.value(m_usuarioProxy);
    c.ESenhaProxy = parser.value(m_senhaProxy);
    // This option is a flag without a value: the box is true only when the option appears on the
    // command line.
    c.CAutenticarProxy = parser.isSet(m_autenticarProxy);
}
