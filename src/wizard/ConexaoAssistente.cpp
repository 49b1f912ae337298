/*
 * Turns the wizard's connection fields into link actions. ArgumentosConexao copies the fields and
 * the session's start values into a connection's parameters, and selecionaLink rewrites the
 * model's host and port fields for a chosen radio button and then tells the screen.
 * JvXPButton1Click only reads those fields to run the connection test against the proxy or the
 * server.
 */
#include "ConexaoAssistente.h"

#include <optional>

namespace {

// A TCP port number out of an edit's text (surrounding blanks allowed).
std::optional<quint16> portaTcp(const QString &texto)
{
    bool ok = false;
    // Surrounding blanks are trimmed. toInt rejects empty text and any non-digit, and the range
    // check keeps 0..65535, so "8080 " passes and "70000" does not.
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok || valor < 0 || valor > 65535)
        return std::nullopt;
    return quint16(valor);
}

} // namespace

ParametrosConexao ArgumentosConexao(const CamposConexao &campos, const InicioSessao &inicio)
{
    ParametrosConexao p;
    p.Cn_IP = campos.EIPServidor;
    p.Cn_F_PORTA = campos.EPorta;
    p.Cn_IP_PROXY = campos.EProxy;
    p.Cn_PORTA_PROXY = campos.EPortaProxy;
    p.Cn_USUARIO_PROXY = campos.EUsuario;
    p.Cn_SENHA_PROXY = campos.ESenhaProxy;
    p.Cn_TERMINAL = inicio.NumeroTerminal;
    p.Cn_HD = inicio.Cn_HD;
    p.Cn_CHAVE = inicio.ChaveTerminal;
    // A proxy host of one character or none leaves the proxy off.
    p.Cn_P_HabilitaProxy = campos.EProxy.size() > 1;
    p.Cn_P_AutenticaProxy = campos.CAutenticarProxy;
    return p;
}

ConexaoAssistente::ConexaoAssistente(ModeloAssistente &modelo, TT &link, TelaAssistente &tela)
    : m_modelo(modelo)
    , m_link(link)
    , m_tela(tela)
{
}

void ConexaoAssistente::selecionaLink(LinkConhecido link)
{
    // This happens before the fields change, so the connection that follows uses the new host.
    m_link.SClienteVelho.abort();
    CamposConexao &c = m_modelo.conexao;
    const EnderecosServidor &e = m_modelo.enderecos;
    c.link = link;
    // Every link starts from the default port; only R80 replaces it.
    c.EPorta = PortaPadraoServidor;
    switch (link) {
    case LinkConhecido::RPadrao: c.EIPServidor = e.servidor; break;
    case LinkConhecido::RLink1: c.EIPServidor = e.link1; break;
    case LinkConhecido::RLink2: c.EIPServidor = e.link2; break;
    case LinkConhecido::R80:
        c.EIPServidor = e.servidorPorta80;
        c.EPorta = QStringLiteral("80");
        break;
    }
    m_tela.camposMudaram();
}

void ConexaoAssistente::JvXPButton1Click()
{
    const CamposConexao &c = m_modelo.conexao;
    // Both proxy fields must be filled. A proxy host without its port tests the server instead.
    const bool viaProxy = !c.EProxy.isEmpty() && !c.EPortaProxy.isEmpty();
    const QString &host = viaProxy ? c.EProxy : c.EIPServidor;
    const QString &textoPorta = viaProxy ? c.EPortaProxy : c.EPorta;
    // The port is checked before anything changes: a half-started test would leave the link's
    // test flag set and turn the next real connection into a test.
    const std::optional<quint16> porta = portaTcp(textoPorta);
    if (!porta) {
        m_tela.mostraAviso({QStringLiteral("'%1' não é um valor inteiro válido").arg(textoPorta), QString(),
                            IconeAviso::Erro});
        return;
    }
    m_link.TestaConexao(host, *porta);
}
