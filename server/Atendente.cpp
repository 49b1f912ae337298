/*
 * Implements the session steps as functions of the state they are given. logon checks the first
 * message against the terminal's key and hands out a random session key. mensagem moves the phase
 * from Terminal to Versao or Conectada, and once connected passes the message to respondeConectada
 * and executaComando. via tells the caller which kind of thread must run a message. Every step
 * copies the incoming state and returns a Passo with the new state, a reply frame, a close flag
 * and a log line, so Atendente holds no per-session data.
 */
#include "Atendente.h"

#include "Cifra.h"
#include "Protocolo.h"

#include <QRandomGenerator>

using Protocolo::Erro;

namespace {

constexpr int kTamanhoChaveSessao = 8;

QString NovaChaveSessao()
{
    static constexpr char16_t kAlfabeto[] = u"ABCDEFGHIJLMNOPQRSTUVXZWY0123456789";
    QString chave(kTamanhoChaveSessao, Qt::Uninitialized);
    for (QChar &c : chave)
        c = kAlfabeto[QRandomGenerator::system()->bounded(int(std::size(kAlfabeto) - 1))];
    return chave;
}

// Builds a failure step: the state is returned unchanged, there is no reply, and the session is
// closed.
Passo Encerra(const EstadoAtendimento &estado, QString evento)
{
    Passo passo;
    passo.estado = estado;
    passo.encerra = true;
    passo.evento = std::move(evento);
    return passo;
}

// Gives a short printable form of a message for the log. A 100-byte message becomes its first 60
// bytes read as Latin-1 followed by "..."; a 40-byte one is kept whole.
QString Resumo(QByteArrayView texto)
{
    constexpr qsizetype kMaximo = 60;
    const QString inicio = QString::fromLatin1(texto.first(qMin(texto.size(), kMaximo)));
    return texto.size() > kMaximo ? inicio + QStringLiteral("...") : inicio;
}

} // namespace

Atendente::Atendente(const Comandos &comandos, ConfiguracaoAtendimento configuracao)
    : m_comandos(comandos)
    , m_configuracao(std::move(configuracao))
{
}

Passo Atendente::logon(QByteArrayView entrada, ConexaoBanco &conexao) const
{
    // A default state is in phase Logon, and each failure below returns it, so a rejected logon
    // never leaves that phase.
    const EstadoAtendimento estado;
    const std::optional<Protocolo::MensagemLogon> logon = Protocolo::LeLogon(entrada);
    if (!logon)
        return Encerra(estado, QStringLiteral("logon recusado: campo de terminal inválido"));

    QString motivo;
    // The terminal field is turned into a number with toInt, which gives 0 for non-numeric text;
    // terminalDoLogon decides what to do with whatever number it gets.
    const std::optional<TerminalLogon> terminal = m_comandos.terminalDoLogon(conexao, logon->campoTerminal.toInt(), &motivo);
    if (!terminal)
        return Encerra(estado, QStringLiteral("logon recusado: %1").arg(motivo));
    // The token must decipher, under the terminal's stored key, to the text derived from the
    // terminal's number. Only a client that holds that key can produce it.
    if (DecifraQuadro(terminal->chave, logon->token) != Protocolo::TextoToken(terminal->numero))
        return Encerra(estado, QStringLiteral("logon recusado: token inválido do terminal %1").arg(terminal->numero));

    Passo passo;
    passo.estado = EstadoAtendimento{EstadoAtendimento::Fase::Terminal, *terminal, NovaChaveSessao()};
    // This reply is framed with the terminal key, not the new session key, because the client only
    // learns the session key from this reply.
    passo.resposta = Protocolo::QuadroResposta(terminal->chave, Protocolo::RespostaChaveSessao(passo.estado.chaveSessao));
    passo.evento = QStringLiteral("terminal %1 identificado").arg(terminal->numero);
    return passo;
}

Via Atendente::via(const EstadoAtendimento &estado, const QByteArray &texto) const
{
    // Before Conectada every step is answered at once, since only logon touches the database and
    // it is called separately.
    if (estado.fase != EstadoAtendimento::Fase::Conectada)
        return Via::Imediata;
    if (texto.startsWith("TF"))
        return Via::Servidor;
    const std::optional<Protocolo::Comando> comando = Protocolo::LeComando(texto);
    // Malformed commands, and commands naming another terminal, stay on the immediate way.
    // executaComando rejects them before it uses `conexao`, which is null on that way.
    if (!comando || comando->terminal != QString::number(estado.terminal.numero))
        return Via::Imediata;
    if (comando->nome == u"RETAGUARDA")
        return Via::Consulta;
    // ARQUIVO goes to the server way even though programa takes no connection, because it reads
    // program files.
    if (comando->nome == u"CONSTERMRM" || comando->nome == u"CONFTERMRM" || comando->nome == u"ARQUIVO")
        return Via::Servidor;
    return Via::Imediata;
}

Passo Atendente::mensagem(const EstadoAtendimento &estado, const QByteArray &texto, ConexaoBanco *conexao) const
{
    const QString numero = QString::number(estado.terminal.numero);
    EstadoAtendimento novo = estado;
    Passo passo;
    QByteArray resposta;
    switch (estado.fase) {
    case EstadoAtendimento::Fase::Terminal:
        // In phase Terminal only a "TT" message that names the logged-on terminal's number moves
        // the session forward; anything else ends it.
        if (!texto.startsWith("TT") || Protocolo::TerminalDaMensagem(texto) != numero)
            return Encerra(estado, QStringLiteral("logon recusado: resposta de terminal inválida"));
        // Terminals set to check their version take the extra "SU"/"TV" round before they are
        // connected.
        if (estado.terminal.verificaVersao) {
            novo.fase = EstadoAtendimento::Fase::Versao;
            resposta = Protocolo::RespostaUsuarioAceito(estado.terminal.nome);
        } else {
            novo.fase = EstadoAtendimento::Fase::Conectada;
            resposta = Protocolo::RespostaLogonAceito();
            passo.evento = QStringLiteral("terminal %1 conectado").arg(numero);
        }
        break;
    case EstadoAtendimento::Fase::Versao:
        if (!texto.startsWith("TV"))
            return Encerra(estado, QStringLiteral("logon recusado: esperava a consulta de versão"));
        novo.fase = EstadoAtendimento::Fase::Conectada;
        resposta = Protocolo::RespostaVersao(m_configuracao.versao);
        passo.evento = QStringLiteral("terminal %1 conectado (versão %2)").arg(numero, m_configuracao.versao);
        break;
    case EstadoAtendimento::Fase::Conectada:
        resposta = respondeConectada(estado, texto, conexao, &passo.evento);
        break;
    case EstadoAtendimento::Fase::Logon:
        // Phase Logon is handled by logon(), never by mensagem.
        Q_UNREACHABLE();
    }
    passo.estado = novo;
    // Only the phase can change here, so novo.chaveSessao is still the key sent in "ST".
    passo.resposta = Protocolo::QuadroResposta(novo.chaveSessao, resposta);
    return passo;
}

QByteArray Atendente::respondeConectada(const EstadoAtendimento &estado, const QByteArray &texto, ConexaoBanco *conexao,
                                         QString *evento) const
{
    const QString numero = QString::number(estado.terminal.numero);
    // "TV G_V_P" carries no terminal field; "TV" and "TF" with one must name this terminal.
    const bool semTerminal = texto == "TV G_V_P";
    if (texto.startsWith("TV") || texto.startsWith("TF")) {
        if (!semTerminal && Protocolo::TerminalDaMensagem(texto) != numero)
            return Protocolo::RespostaErro(Erro::TerminalTrocado, u"Terminal da mensagem não confere");
        if (texto.startsWith("TV"))
            return Protocolo::RespostaVersao(m_configuracao.versao);
        *evento = QStringLiteral("terminal %1 pediu a atualização").arg(numero);
        // The update reply comes from Comandos without a connection; via() still routes "TF" to
        // the server way.
        return m_comandos.atualizacao();
    }
    if (texto.startsWith("TC"))
        return executaComando(estado, texto, conexao, evento);
    *evento = QStringLiteral("mensagem desconhecida: %1").arg(Resumo(texto));
    return Protocolo::RespostaErro(Erro::MensagemDesconhecida, u"Mensagem desconhecida");
}

QByteArray Atendente::executaComando(const EstadoAtendimento &estado, const QByteArray &texto, ConexaoBanco *conexao,
                                      QString *evento) const
{
    const std::optional<Protocolo::Comando> comando = Protocolo::LeComando(texto);
    if (!comando) {
        *evento = QStringLiteral("comando malformado: %1").arg(Resumo(texto));
        return Protocolo::RespostaErro(Erro::MensagemDesconhecida, u"Comando malformado");
    }
    // Repeats via()'s terminal check. Mismatched commands arrive here on the immediate way with a
    // null `conexao`, and this return keeps the calls below from using it.
    if (comando->terminal != QString::number(estado.terminal.numero))
        return Protocolo::RespostaErro(Erro::TerminalTrocado, u"Terminal da mensagem não confere");

    *evento = QStringLiteral("%1 %2").arg(comando->nome, comando->argumentos.trimmed().left(60));
    // via() sends these here with a connection.
    if (comando->nome == u"CONSTERMRM")
        return m_comandos.consultaTerminal(*conexao, comando->argumentos);
    if (comando->nome == u"CONFTERMRM")
        return m_comandos.confirmaInstalacao(*conexao, comando->argumentos);
    if (comando->nome == u"RETAGUARDA")
        return m_comandos.retaguarda(*conexao, comando->argumentos);
    if (comando->nome == u"ARQUIVO")
        return m_comandos.programa(comando->argumentos);
    // EXECUTA is refused with a message of its own rather than the generic "not available" one
    // below.
    if (comando->nome == u"EXECUTA")
        return Protocolo::RespostaErro(Erro::ComandoRecusado, u"Comando não permitido: EXECUTA");
    return Protocolo::RespostaErro(Erro::ComandoRecusado,
                                   QStringLiteral("Comando não disponível neste servidor: %1").arg(comando->nome));
}
