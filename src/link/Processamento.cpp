// The reply processor of TT: deciphers a complete reply, classifies it by its two-letter code and
// runs what it asks for (logon steps, query data, server errors and notices, version and update).

#include "Transmissao.h"

#include "ConsultasLogon.h"
#include "GravacaoArquivo.h"
#include "Log.h"
#include "Mensagens.h"
#include "TextoResposta.h"
#include "Textos.h"


#include <optional>

namespace {

// Every reply ends with these five bytes, and a reply without them is dropped before any state
// changes.
constexpr QByteArrayView kTrailer = "G_V_P";

// Latin-1 keeps one character per reply byte, so the fixed offsets used below line up with the
// bytes.
QString textoDe(QByteArrayView bytes) { return QString::fromLatin1(bytes); }

// The reply state of a reply code; none for a code the link does not know.
std::optional<quint8> estadoDoCodigo(QByteArrayView codigo)
{
    if (codigo == "ST")
        return TerminalAceito;
    if (codigo == "SL")
        return LogonAceito;
    if (codigo == "SU")
        return UsuarioAceito;
    if (codigo == "SM")
        return InformacaoVersao;
    if (codigo == "SC")
        return DadosConsulta;
    if (codigo == "SE")
        return ErroServidor;
    if (codigo == "SI")
        return AvisoServidor;
    if (codigo == "SF")
        return Atualizando;
    return std::nullopt;
}

} // namespace

void TT::Processar(const QByteArray &texto, QList<TrechoBase64> trechos)
{
    // The receiver hands over exactly the announced length, already deciphered under the reply key.
    Rastreia(QStringLiteral("processar:1"));
    Rastreia(QStringLiteral("processar:2"));
    Rastreia(QStringLiteral("processar:3"));
    // A reply without the trailer is ignored outright: the reply timer keeps running and the state
    // is untouched.
    if (!texto.endsWith(kTrailer))
        return;

    Rastreia(QStringLiteral("processar:4"));
    // A reply of an unknown code answers nothing, so the reply timer keeps bounding the wait; the
    // handler of the state the link is in still runs on it.
    const std::optional<quint8> estado = estadoDoCodigo(QByteArrayView(texto).first(2));
    if (estado)
        TMResposta.stop();
    Resposta.clear();
    // Example: a reply with an unknown code, such as "XX…G_V_P", arriving while the state is
    // Atualizando is passed to the update handler.
    sessao.EstadoResposta = estado.value_or(sessao.EstadoResposta);
    Rastreia(QStringLiteral("processar:5"));
    Rastreia(QStringLiteral("processar:6"));

    // Waiting and finished states have no handler here, but still emit estadoMudou.
    switch (sessao.EstadoResposta) {
    case TerminalAceito: trataTerminalAceito(texto); break;
    case LogonAceito: trataLogonAceito(); break;
    case UsuarioAceito: trataUsuarioAceito(texto); break;
    case DadosConsulta: trataDadosConsulta(texto, std::move(trechos)); break;
    case ErroServidor: trataErroServidor(texto); break;
    case InformacaoVersao: trataInformacaoVersao(texto); break;
    case AvisoServidor: trataAvisoServidor(texto); break;
    case Atualizando: trataArquivoAtualizacao(texto, std::move(trechos)); break;
    default: break;
    }
    emit estadoMudou();
}

// Clears progress, expected length and the stored answer, then sets the given state.
void TT::zera(quint8 estado)
{
    defineProgresso(0, 0);
    sessao.TamanhoEsperado = 0;
    sessao.EstadoResposta = estado;
    Resposta.clear();
}

// Leaves the state and the stored answer alone.
void TT::zeraRecepcao()
{
    defineProgresso(0, 0);
    sessao.TamanhoEsperado = 0;
}

void TT::boasVindas()
{
    // The name is trimmed once and used for both the welcome text and panel 2.
    const QString nome = Apara(sessao.NomeTerminal);
    m_janela.defineStatus(3, QStringLiteral("Bem vindo a rede!") + nome);
    m_janela.defineStatus(2, nome);
    m_janela.defineStatus(4, QStringLiteral("ON-Line"));
    m_janela.conectou();
}

void TT::trataTerminalAceito(const QByteArray &texto)
{
    Rastreia(QStringLiteral("processar:14"));
    // The session key is cut with Trecho from offset 3 up to a bound five short of the reply
    // length, which is the trailer's size.
    sessao.ChaveSessao = textoDe(Trecho(texto, 3, texto.size() - 5));
    Envia(true, MensagemTT(sessao.NumeroTerminal));
    m_janela.defineStatus(3, QStringLiteral("Terminal Autenticado..."));
    zera(AguardandoResposta);
}

void TT::trataLogonAceito()
{
    Rastreia(QStringLiteral("processar:15"));
    boasVindas();
    zera(TrocaEncerrada);
    // SessaoAutenticada is set only after the window has been told of the connection and the state
    // reset.
    sessao.SessaoAutenticada = true;
}

void TT::trataUsuarioAceito(const QByteArray &texto)
{
    Rastreia(QStringLiteral("processar:16"));
    // The terminal name is read from the fixed range given by 10 and 59 in the SU reply.
    sessao.NomeTerminal = textoDe(Trecho(texto, 10, 59));
    m_janela.defineStatus(3, QStringLiteral("Verificando Versão..."));
    zera(TrocaEncerrada);
    // The version query is sent after the state becomes TrocaEncerrada. Its SM reply drives the
    // rest of the logon.
    Envia(true, MensagemTV(sessao.NumeroTerminal));
}

void TT::trataDadosConsulta(const QByteArray &texto, QList<TrechoBase64> trechos)
{
    Rastreia(QStringLiteral("processar:19"));
    m_janela.defineStatus(3, QString());
    zeraRecepcao();
    // Consulta is closed first, so an empty reply ("SCG_V_P") or a packet that fails to load
    // leaves it closed. A load failure is only logged, and the exchange still ends.
    Consulta.fecha();
    if (texto != "SCG_V_P") {
        QString erro;
        if (!Consulta.carregaXml(PacoteDe(texto), &erro, std::move(trechos)))
            GravaLog(QStringLiteral("Pacote de dados inválido: ") + erro);
    }
    sessao.EstadoResposta = TrocaEncerrada;
}

void TT::trataErroServidor(const QByteArray &texto)
{
    Rastreia(QStringLiteral("processar:17"));
    Consulta.fecha();
    m_janela.defineStatus(3, QStringLiteral("Erro..."));
    zeraRecepcao();
    // The message is cut from offset 8 up to the trailer. It is logged, then shown as a modal
    // error box that blocks until closed.
    const QString mensagem = textoDe(Trecho(texto, 8, texto.size() - 5));
    GravaLog(mensagem);
    m_janela.mostraAviso({mensagem, QStringLiteral("Orbita"), IconeAviso::Erro});
    Resposta.clear();
}

void TT::trataAvisoServidor(const QByteArray &texto)
{
    Rastreia(QStringLiteral("processar:18"));
    Consulta.fecha();
    m_janela.defineStatus(3, QStringLiteral("Mensagem..."));
    zeraRecepcao();
    const QString mensagem = textoDe(Trecho(texto, 8, texto.size() - 5));
    const QString aparado = Apara(mensagem);
    // A notice that is blank, or holds only the trailer once trimmed, shows no box but still ends
    // the exchange.
    if (!aparado.isEmpty() && aparado != u"G_V_P")
        m_janela.mostraAviso({mensagem, QStringLiteral("Orbita"), IconeAviso::Informacao});
    sessao.EstadoResposta = TrocaEncerrada;
    Resposta.clear();
    Rastreia(QStringLiteral("processar:18.1"));
}

void TT::trataInformacaoVersao(const QByteArray &texto)
{
    sessao.Transmitindo = false; // the completion's own requests must pass the busy check
    Rastreia(QStringLiteral("processar:8"));
    const QString versaoServidor = Apara(textoDe(Trecho(texto, 4, 12)));
    // A higher server version, or an update asked for by hand, diverts into the update request and
    // skips the logon completion.
    if (TextoParaNumero(u".", versaoServidor) > TextoParaNumero(u".", kVersaoPrograma) || sessao.AtualizacaoPedida) {
        pedeAtualizacao();
        return;
    }
    zeraRecepcao();
    sessao.SessaoAutenticada = true; // so that the completion's requests do not try to connect
    Rastreia(QStringLiteral("processar:11"));
    // If any completion query fails, the socket is closed and no welcome is shown.
    if (!concluiLogon()) {
        fechaSocket();
        return;
    }
    Rastreia(QStringLiteral("processar:13"));
    boasVindas();
    zera(TrocaEncerrada);
    sessao.SessaoAutenticada = true;
}

bool TT::consultaPara(const QString &sql, ConjuntoDados *destino)
{
    // A blocking request of kind 1 with a limit of 90000 passed to Transmite. Only the answer "OK"
    // counts as success, and the answer stays in Resposta.
    Resposta = Transmite(1, sql, 90000);
    if (Resposta != u"OK")
        return false;
    // On success, the rows that the SC handler loaded into Consulta are copied to `destino`. With
    // null, callers read Consulta directly.
    if (destino)
        destino->copiaDe(Consulta);
    return true;
}

bool TT::concluiLogon()
{
    const EstadoSessao &s = sessao;
    if (!consultaPara(ConsultaLinks(s.NumeroTerminal), nullptr))
        return false;
    // The old link list is dropped only when the current row has an IP, so an empty result keeps
    // the known links.
    if (!Consulta.texto(u"IP").isEmpty())
        TIp.limpa();
    // Each row is inserted in priority order, so the saved file and the cursor that primeiro
    // resets start at the lowest priority.
    for (; !Consulta.fim(); Consulta.proximo())
        TIp.acrescenta({qint32(TextoParaInteiro(Consulta.texto(u"PRIORIDADE"))), Consulta.texto(u"IP")});
    gravaListaLinks();
    Consulta.fecha();
    TIp.primeiro();

    // A user is accepted only if the query succeeds and the copied row has a non-empty Controle.
    if (!consultaPara(ConsultaUsuario(s.NumeroTerminal, s.Usuario, s.Senha), &TUsuario)
        || TUsuario.texto(u"Controle").isEmpty())
        return false;

    if (!consultaPara(ConsultaTipoTerminal(s.NumeroTerminal), nullptr))
        return false;
    const QString tipo = Consulta.texto(u"TIPO");

    // Each terminal type queries only when its table is not already open, so a repeated logon
    // reuses it. SM needs four queries in sequence, and the chain stops at the first failure.
    if (tipo == u"SM") {
        if (!TFirma.ativo()
            && !(consultaPara(ConsultaFirmaA(s.CodFirma), &TFirma) && consultaPara(ConsultaBancos(), &TBanco)
                 && consultaPara(ConsultaProcessamentos(s.CodFirma), &TProcessamento)
                 && consultaPara(ConsultaContratacoes(), &TContratacao)))
            return false;
        return !TFirma.texto(u"Controle").isEmpty();
    }
    if (tipo == u"E") {
        // An entity terminal whose table is already open is accepted without checking Controle.
        if (!TFirma.ativo())
            return consultaPara(ConsultaEntidade(s.CodEntidade), &TFirma) && !TFirma.texto(u"Controle").isEmpty();
        return true;
    }
    if (tipo == u"F") {
        if (!TFirma.ativo() && !consultaPara(ConsultaFirmaB(s.CodFirma), &TFirma))
            return false;
        return !TFirma.texto(u"Controle").isEmpty();
    }
    if (tipo == u"AGC") {
        // The second credenciado query only has to succeed; its rows stay in Consulta.
        if (!TCredenciado.ativo()
            && !(consultaPara(ConsultaCredenciadoA(s.CodFirma, s.CodComercio), &TCredenciado)
                 && consultaPara(ConsultaCredenciadoB(s.CodFirma, s.CodComercio), nullptr)))
            return false;
        return !TCredenciado.texto(u"Controle").isEmpty();
    }
    // Any other terminal type completes without further queries.
    return true;
}

void TT::gravaListaLinks()
{
    // The list is written to links.cds next to the program with GravaArquivoAtomico. A failure is
    // only logged, and the logon continues.
    const QString erro = GravaArquivoAtomico(caminhoPrograma(QStringLiteral("links.cds")), TIp.comoConjuntoDados().binario());
    if (!erro.isEmpty())
        GravaLog(erro);
}
