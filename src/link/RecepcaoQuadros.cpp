/*
 * Splits the socket's byte stream into replies. leCabecalho moves each 15-byte header out of the
 * waiting bytes, decifraCorpo opens a Corpo under a key and feeds it, and later chunks go straight
 * into that body. alimenta stops at the announced length, so the next reply's bytes stay waiting
 * until retira drops the body and reads the next header.
 */
#include "RecepcaoQuadros.h"

#include <limits>

namespace {

// Room reserved at once for a reply's text, so that a long download grows no copies; a header
// announcing more only gets this much in advance.
constexpr qsizetype kReservaMaxima = 256 * 1024 * 1024;

} // namespace

// The reservation is capped: a header announcing 1,000,000,000 bytes reserves only kReservaMaxima.
RecepcaoQuadros::Corpo::Corpo(QStringView chave, qint64 anunciado, bool guardaBruto)
    : decifrador(chave, qsizetype(qMin<qint64>(anunciado, kReservaMaxima)))
    , guardaBruto(guardaBruto)
{
}

void RecepcaoQuadros::acrescenta(QByteArrayView pedaco)
{
    // Bytes go straight to the body only when nothing is waiting, since waiting bytes came earlier
    // in the stream and must be deciphered first.
    if (m_corpo && m_pendente.isEmpty())
        pedaco = pedaco.sliced(alimenta(pedaco));
    m_pendente.append(pedaco);
    leCabecalho();
}

void RecepcaoQuadros::clear()
{
    m_cabecalho.clear();
    m_corpo.reset();
    m_pendente.clear();
}

void RecepcaoQuadros::leCabecalho()
{
    if (temCabecalho() || m_pendente.size() < kTamanhoCabecalho)
        return;
    m_cabecalho = m_pendente.first(kTamanhoCabecalho);
    m_pendente.remove(0, kTamanhoCabecalho);
}

bool RecepcaoQuadros::temCabecalho() const
{
    return !m_cabecalho.isEmpty();
}

qint64 RecepcaoQuadros::anunciado() const
{
    qint64 valor = 0;
    // Non-digits are skipped, so spaces before 1234 still give 1234, and an empty header gives 0.
    for (const char c : m_cabecalho) {
        if (c >= '0' && c <= '9') {
            valor = valor * 10 + (c - '0');
            if (valor > std::numeric_limits<qint32>::max())
                return -1;
        }
    }
    return valor;
}

qsizetype RecepcaoQuadros::recebidos() const
{
    return (m_corpo ? m_corpo->decifrador.recebidos() : 0) + m_pendente.size();
}

void RecepcaoQuadros::decifraCorpo(QStringView chave, bool guardaBruto)
{
    if (!m_corpo)
        m_corpo.emplace(chave, anunciado(), guardaBruto);
    m_pendente.remove(0, alimenta(m_pendente));
}

qsizetype RecepcaoQuadros::alimenta(QByteArrayView bytes)
{
    // Example: announced 100, 90 already fed, a 30-byte chunk: 10 bytes go to the body and 20 are
    // left for the caller.
    const qsizetype parte = qMin<qint64>(bytes.size(), anunciado() - m_corpo->decifrador.recebidos());
    const QByteArrayView corpo = bytes.first(parte);
    Corpo &c = *m_corpo;
    c.decifrador.acrescenta(corpo);
    if (c.guardaBruto)
        c.bruto += corpo;
    QByteArray &texto = c.decifrador.texto();
    // This is decided once, on the text's first two characters; from then on each feed calls
    // compacta on the whole text so far.
    if (!c.antecipacao && texto.size() >= 2 && (texto.startsWith("SC") || texto.startsWith("SF")))
        c.antecipacao.emplace(anunciado() / 2);
    if (c.antecipacao)
        c.antecipacao->compacta(texto);
    return parte;
}

bool RecepcaoQuadros::completa() const
{
    return m_corpo && recebidos() > 0 && m_corpo->decifrador.recebidos() == anunciado();
}

QByteArray RecepcaoQuadros::bruto() const
{
    return m_cabecalho + (m_corpo ? m_corpo->bruto : QByteArray()) + m_pendente;
}

RecepcaoQuadros::Resposta RecepcaoQuadros::retira()
{
    // Needs a body, so decifraCorpo must have run since the header was read; the next header then
    // comes from the bytes still waiting.
    Resposta resposta{m_corpo->decifrador.conclui(), {}};
    if (m_corpo->antecipacao && !resposta.texto.isEmpty())
        resposta.trechos = m_corpo->antecipacao->trechos(resposta.texto);
    m_corpo.reset();
    m_cabecalho.clear();
    leCabecalho();
    return resposta;
}
