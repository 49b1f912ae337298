/*
 * Builds and parses the protocol's 8-bit texts: the logon message, client frames, commands and
 * replies. `LeitorQuadros` finds where a ciphered frame ends: first by deciphering the whole
 * buffer at once, then by a pair-by-pair scan for `kFim`. `LeComando` splits a deciphered text
 * into terminal, command and arguments by fixed widths. Each reply is a two-letter code, its
 * content and `kFim`. `QuadroResposta` ciphers a reply and prefixes its length as a zero-padded
 * header.
 */
#include "Protocolo.h"

#include "Cifra.h"
#include "PaginaCodigo.h"
#include "RelogioLocal.h"
#include "Textos.h"

namespace Protocolo {

namespace {

bool ehDigito(char c) { return c >= '0' && c <= '9'; }

QByteArray Campo8Bits(QStringView texto, QStringView enchimento, bool aDireita, int largura)
{
    return Para8Bits(Preenche(texto, enchimento, aDireita, largura));
}

// Frames up to this size go out in one piece.
constexpr qsizetype kQuadroEmUmaParte = 64 * 1024;

QByteArray Resposta(QByteArrayView codigo, QByteArrayView conteudo = {})
{
    QByteArray texto;
    texto.reserve(codigo.size() + conteudo.size() + kFim.size());
    texto.append(codigo).append(conteudo).append(kFim);
    return texto;
}


} // namespace

bool PodeSerLogon(QByteArrayView dados)
{
    const qsizetype n = qMin(dados.size(), kMagia.size());
    // Only the bytes received so far are compared, so a partial logon still counts and empty data
    // gives true.
    return dados.first(n) == kMagia.first(n);
}

std::optional<MensagemLogon> LeLogon(QByteArrayView dados)
{
    if (dados.size() < kTamanhoLogon || !dados.startsWith(kMagia))
        return std::nullopt;
    const QByteArrayView campo = dados.sliced(kMagia.size(), kTamanhoCampoTerminal);
    if (!std::all_of(campo.begin(), campo.end(), ehDigito))
        return std::nullopt;
    const qsizetype inicioToken = kMagia.size() + kTamanhoCampoTerminal;
    // The token is what follows the terminal field up to `kTamanhoLogon`; any bytes past that are
    // ignored.
    return MensagemLogon{campo.toByteArray(), dados.sliced(inicioToken, kTamanhoLogon - inicioToken).toByteArray()};
}

QByteArray TextoToken(int terminal)
{
    return "TERMINAL" + Campo8Bits(QString::number(terminal), u" ", false, kLarguraTerminal);
}

LeitorQuadros::LeitorQuadros(qsizetype limite)
    : m_limite(limite)
{
}

void LeitorQuadros::reinicia()
{
    // Drops the incremental state, so the next frame is first tried whole again.
    m_decifrador.reset();
    m_textoInteiro.clear();
    m_fim = 0;
}

bool LeitorQuadros::ehQuadroInteiro(QStringView chave, QByteArrayView dados)
{
    // Salt and seed take 10 bytes, each character 2.
    if (dados.size() > m_limite || dados.size() % 2 != 0)
        return false;
    QByteArray texto = DecifraQuadro(chave, dados.toByteArray());
    // Accepted only when `kFim` appears once, at the very end; otherwise `procura` falls back to
    // the pair-by-pair scan.
    if (!texto.endsWith(kFim) || texto.indexOf(kFim) != texto.size() - kFim.size())
        return false;
    m_textoInteiro = std::move(texto);
    m_fim = dados.size();
    return true;
}

const QByteArray &LeitorQuadros::texto() const
{
    // The text comes from whichever path completed the frame.
    return m_decifrador ? m_decifrador->texto() : m_textoInteiro;
}

LeitorQuadros::Estado LeitorQuadros::procura(QStringView chave, QByteArrayView dados)
{
    // The shortest frame worth a look carries "G_V_P": 10 bytes of salt and seed, 2 per character.
    constexpr qsizetype kMenorFim = 10 + 2 * kFim.size();
    if (!m_decifrador) {
        // Mostly the bytes are one whole frame: deciphered at once, they end in its only "G_V_P".
        // Otherwise the scan below goes pair by pair from the start (and this is not tried again
        // for this frame, so the work stays linear in the bytes received).
        if (ehQuadroInteiro(chave, dados))
            return Estado::Completo;
        m_decifrador = std::make_unique<DecifradorQuadro>(chave);
        // The first scan step ends at `kMenorFim`; shorter prefixes cannot hold a frame.
        m_fim = kMenorFim - 2;
    }
    // The scan never reads past `m_limite` bytes.
    const qsizetype alcance = qMin(dados.size(), m_limite);
    while (m_fim + 2 <= alcance) {
        const qsizetype fim = m_fim + 2;
        // Feeds only the bytes not yet given to the decipherer, up to `fim`.
        m_decifrador->acrescenta(dados.sliced(m_decifrador->recebidos(), fim - m_decifrador->recebidos()));
        if (!m_decifrador->valido())
            return Estado::Invalido;
        if (m_decifrador->texto().endsWith(kFim)) {
            // An end only where the data ends or the next frame's three salt digits follow.
            const QByteArrayView depois = dados.sliced(fim, qMin<qsizetype>(3, dados.size() - fim));
            const bool digitos = std::all_of(depois.begin(), depois.end(), ehDigito);
            // Example: two digits following give `Incompleto` until the third arrives, while a
            // following non-digit means this `kFim` was not the end and the scan goes on.
            if (depois.isEmpty() || (digitos && depois.size() == 3)) {
                m_fim = fim;
                return Estado::Completo;
            }
            if (digitos)
                return Estado::Incompleto; // the next bytes decide
        }
        m_fim = fim;
    }
    // No end found within the limit, with more bytes received than the limit allows, makes the
    // frame too large.
    return dados.size() > m_limite ? Estado::GrandeDemais : Estado::Incompleto;
}

std::optional<Comando> LeComando(QByteArrayView texto)
{
    static constexpr QByteArrayView kFimComando = " G_V_P";
    constexpr qsizetype kInicioArgumentos = 2 + kLarguraTerminal + kLarguraComando;
    if (!texto.startsWith("TC") || !texto.endsWith(kFimComando) || texto.size() < kInicioArgumentos + kFimComando.size())
        return std::nullopt;
    const QString mensagem = De8Bits(texto.chopped(kFimComando.size()));
    // Terminal and command are trimmed fixed-width fields; the arguments are the untrimmed rest.
    return Comando{mensagem.mid(2, kLarguraTerminal).trimmed(), mensagem.mid(2 + kLarguraTerminal, kLarguraComando).trimmed(),
                   mensagem.mid(kInicioArgumentos)};
}

QString TerminalDaMensagem(QByteArrayView texto)
{
    // A text too short for the terminal field gives an empty terminal.
    if (texto.size() < 2 + kLarguraTerminal)
        return {};
    return De8Bits(texto.sliced(2, kLarguraTerminal)).trimmed();
}

QByteArray RespostaChaveSessao(QStringView chave) { return Resposta("ST", Para8Bits(chave)); }

QByteArray RespostaLogonAceito() { return Resposta("SL"); }

QByteArray RespostaUsuarioAceito(QStringView nomeTerminal)
{
    return Resposta("SU", QByteArray(7, ' ') + Campo8Bits(nomeTerminal, u" ", true, 50));
}

QByteArray RespostaVersao(QStringView versao) { return Resposta("SM", ' ' + Campo8Bits(versao, u" ", true, 9)); }

QByteArray RespostaSemLinhas() { return Resposta("SC"); }

QByteArray RespostaPacote(QByteArrayView pacote) { return Resposta("SC", pacote); }

QByteArray RespostaAtualizacao(QByteArrayView pacote) { return Resposta("SF", pacote); }

QByteArray RespostaErro(Erro codigo, QStringView mensagem)
{
    // The code goes into a 5-character field filled with '0', followed by the message text.
    return Resposta("SE", Campo8Bits(QString::number(int(codigo)), u"0", false, 5) + Para8Bits(mensagem));
}

QByteArray RespostaConcluido() { return Resposta("SI", "00000"); }

QList<QByteArray> QuadroResposta(QStringView chave, QByteArrayView texto)
{
    QByteArray corpo = CifraQuadro(chave, texto, HoraLocal(), Pulso::SemEventos);
    // The header is the body's length in decimal, filled with '0' to `kTamanhoCabecalho`
    // characters.
    QByteArray cabecalho = QByteArray::number(corpo.size()).rightJustified(kTamanhoCabecalho, '0');
    // Above 64 KiB, header and body are returned as two pieces rather than joined into one array.
    if (corpo.size() > kQuadroEmUmaParte)
        return {std::move(cabecalho), std::move(corpo)};
    return {cabecalho + corpo};
}

} // namespace Protocolo
