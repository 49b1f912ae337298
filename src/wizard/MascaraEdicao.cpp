/*
 * Translates the record pages' edit masks into QLineEdit input masks and maps texts between field
 * and widget. The constructor parses the mask once into elements, one per shown position, each
 * either a place or a fixed character, plus three settings from the parts after ';'. mascaraQt,
 * valor and mostrado all index that list by position, so a widget's text lines up with it
 * character for character. paraValor returns a copy with extra places when a value would not fit.
 */
#include "MascaraEdicao.h"

#include <algorithm>

namespace {

// Mask places and their QLineEdit equivalents.
QChar lugarQt(QChar lugar)
{
    switch (lugar.unicode()) {
    case '0': return QLatin1Char('9');  // required digit
    case '9': return QLatin1Char('0');  // optional digit
    case '#': return QLatin1Char('#');  // optional digit or sign
    case 'L': return QLatin1Char('A');  // required letter
    case 'l': return QLatin1Char('a');  // optional letter
    case 'A': return QLatin1Char('N');  // required letter or digit
    case 'a': return QLatin1Char('n');  // optional letter or digit
    case 'C': return QLatin1Char('X');  // required character
    case 'c': return QLatin1Char('x');  // optional character
    default: return {};
    }
}

bool especialQt(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb<>!{}[]\\;").contains(c);
}

} // namespace

MascaraEdicao::MascaraEdicao(const QString &mascara)
    : m_texto(mascara)
{
    const QStringList partes = mascara.split(QLatin1Char(';'));
    const QString corpo = partes.value(0);
    // Only a '!' at the very start sets right alignment; any later '!' is skipped without effect.
    m_brancosIniciais = corpo.startsWith(u'!');
    if (partes.size() > 1)
        m_guardaFixos = partes.at(1) != u"0";
    if (partes.size() > 2 && !partes.at(2).isEmpty())
        m_branco = partes.at(2).at(0);

    for (qsizetype i = 0; i < corpo.size(); ++i) {
        const QChar c = corpo.at(i);
        if (c == u'!' || c == u'>' || c == u'<')
            continue; // alignment and letter case switches take no place
        // A backslash makes the next character fixed, even a place character. A trailing backslash
        // is itself taken as a fixed backslash.
        if (c == u'\\' && i + 1 < corpo.size()) {
            m_elementos.append({corpo.at(++i), true});
            continue;
        }
        // Characters with no place meaning, such as '.', '-', '(' or '/', are fixed.
        m_elementos.append({c, lugarQt(c).isNull()});
    }
}

QString MascaraEdicao::mascaraQt() const
{
    if (vazia())
        return {};
    QString qt;
    for (const Elemento &e : m_elementos) {
        if (!e.fixo) {
            qt += lugarQt(e.caractere);
        } else {
            // Fixed characters that QLineEdit would read as codes get a backslash. So
            // "!99.999-999;0;_" becomes "00.000-000;_".
            if (especialQt(e.caractere))
                qt += QLatin1Char('\\');
            qt += e.caractere;
        }
    }
    // Only the blank character has a QLineEdit form. Keeping the fixed characters is applied in
    // valor instead.
    return qt + QLatin1Char(';') + m_branco;
}

QString MascaraEdicao::valor(const QString &mostrado) const
{
    if (vazia())
        return mostrado;
    QString resultado;
    // Positions beyond either the mask or the shown text are ignored. With MascaraCEP,
    // "12.345-___" gives "12345".
    for (qsizetype i = 0; i < m_elementos.size() && i < mostrado.size(); ++i) {
        const QChar c = mostrado.at(i);
        if (m_elementos.at(i).fixo) {
            if (m_guardaFixos)
                resultado += c;
        } else if (c != m_branco && c != u' ') {
            resultado += c;
        }
    }
    return resultado;
}

QString MascaraEdicao::mostrado(const QString &valor) const
{
    const auto lugares = std::count_if(m_elementos.cbegin(), m_elementos.cend(), [](const Elemento &e) { return !e.fixo; });
    // Texts that carry the fixed characters, or fill every place, need no alignment.
    if (!m_brancosIniciais || m_guardaFixos || valor.size() >= lugares)
        return valor;
    // With MascaraCEP and "12345", fixed characters keep their slots and digits fill places from
    // the right, giving "__._12-345".
    QString resultado(m_elementos.size(), m_branco);
    qsizetype proximo = valor.size();
    for (qsizetype i = m_elementos.size() - 1; i >= 0; --i) {
        const Elemento &e = m_elementos.at(i);
        if (e.fixo)
            resultado[i] = e.caractere;
        else if (proximo > 0)
            resultado[i] = valor.at(--proximo);
    }
    return resultado;
}

MascaraEdicao MascaraEdicao::paraValor(const QString &valor) const
{
    const auto lugares = std::count_if(m_elementos.cbegin(), m_elementos.cend(), [](const Elemento &e) { return !e.fixo; });
    // Counted are the characters that would take a place: blanks, spaces and any character equal
    // to a fixed one are not. "(11)98765-4321" against MascaraFone counts 11 against 10 places.
    const auto aColocar = std::count_if(valor.cbegin(), valor.cend(), [this](QChar c) {
        return c != m_branco && c != u' '
               && std::none_of(m_elementos.cbegin(), m_elementos.cend(), [c](const Elemento &e) { return e.fixo && e.caractere == c; });
    });
    if (vazia() || aColocar <= lugares)
        return *this;

    // The first longest run of places, where the missing ones go.
    qsizetype inicio = 0, tamanho = 0;
    // Runs are split at fixed characters, and the strict comparison keeps the first of equal runs.
    // For MascaraFone the four places starting at index 4 are chosen over those at index 9.
    for (qsizetype i = 0; i < m_elementos.size();) {
        qsizetype fim = i;
        while (fim < m_elementos.size() && !m_elementos.at(fim).fixo)
            ++fim;
        if (fim - i > tamanho) {
            inicio = i;
            tamanho = fim - i;
        }
        i = fim + 1;
    }
    MascaraEdicao larga = *this;
    // Copies of the run's first place go in at its start, one per missing place, giving
    // "(99)99999-9999". m_texto stays the same, so operator== finds the wider mask equal to this
    // one.
    larga.m_elementos.insert(inicio, aColocar - lugares, m_elementos.at(inicio));
    return larga;
}
