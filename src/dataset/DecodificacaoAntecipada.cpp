#include "DecodificacaoAntecipada.h"

#include "Base64.h"

namespace {

bool ehBranco(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Whether the quote at `aspa` opens an attribute value: an equals sign before it, blanks apart.
bool abreValor(const QByteArray &texto, qsizetype aspa)
{
    qsizetype antes = aspa - 1;
    while (antes >= 0 && ehBranco(texto[antes]))
        --antes;
    return antes >= 0 && texto[antes] == '=';
}

qsizetype proximaAspa(const QByteArray &texto, qsizetype desde)
{
    for (qsizetype i = desde; i < texto.size(); ++i) {
        if (texto[i] == '"' || texto[i] == '\'')
            return i;
    }
    return -1;
}

} // namespace

DecodificacaoAntecipada::DecodificacaoAntecipada(qsizetype tamanhoPrevisto, qsizetype minimo)
    : m_previsto(tamanhoPrevisto)
    , m_minimo(minimo)
{
}

void DecodificacaoAntecipada::compacta(QByteArray &texto)
{
    for (;;) {
        if (m_valor >= 0) {
            if (!segueValor(texto))
                return;
            continue;
        }
        const qsizetype aspa = proximaAspa(texto, m_visto);
        if (aspa < 0) {
            m_visto = texto.size();
            return;
        }
        m_visto = aspa + 1;
        if (abreValor(texto, aspa)) {
            m_valor = aspa + 1;
            m_conferidos = 0;
            m_trechoAberto = false;
        }
    }
}

bool DecodificacaoAntecipada::segueValor(QByteArray &texto)
{
    // Every group known to be of the alphabet may go but the last, which may be the value's last
    // group: the reader decodes that one apart, with its padding. Until the value is long enough
    // for a run, its groups are only looked at; then they are decoded straight into the run.
    const qsizetype grupos = (texto.size() - m_valor) / 4;
    const char *valor = texto.constData() + m_valor;
    qsizetype saem = 0;
    if (m_trechoAberto) {
        QByteArray &bytes = m_trechos.last().bytes;
        const qsizetype antes = bytes.size();
        bytes.resize(antes + 3 * grupos);
        m_conferidos = DecodificaGruposBase64(valor, grupos, bytes.data() + antes);
        saem = qMax<qsizetype>(m_conferidos - 1, 0);
        bytes.resize(antes + 3 * saem);
    } else {
        m_conferidos += GruposBase64(valor + 4 * m_conferidos, grupos - m_conferidos);
        if (m_conferidos > 1 && 4 * m_conferidos >= m_minimo) {
            saem = m_conferidos - 1;
            Trecho trecho{m_valor, {}};
            trecho.bytes.reserve((m_previsto - m_removidos - m_valor) / 4 * 3 + 3);
            trecho.bytes.resize(3 * saem);
            DecodificaGruposBase64(valor, saem, trecho.bytes.data());
            m_trechos.append(std::move(trecho));
            m_trechoAberto = true;
        }
    }
    if (saem > 0) {
        texto.remove(m_valor, 4 * saem);
        m_removidos += 4 * saem;
        m_conferidos -= saem;
    }
    if (m_conferidos == grupos - saem)
        return false;
    // A group with another character: the value's groups end there.
    m_visto = m_valor + 4 * m_conferidos;
    m_valor = -1;
    return true;
}

QList<TrechoBase64> DecodificacaoAntecipada::trechos(const QByteArray &texto) const
{
    QList<TrechoBase64> trechos;
    for (const Trecho &trecho : m_trechos)
        trechos.append({texto.constData() + trecho.posicao, trecho.bytes});
    return trechos;
}
