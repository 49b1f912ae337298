/*
 * Scans XML bytes forward once and yields start and end tags, with their attributes, as views into
 * the buffer without copying. proxima skips processing instructions, comments, CDATA sections and
 * other declarations, and it never returns the text between tags. The encoding starts as Latin-1
 * and switches to UTF-8 on a byte-order mark or on an xml prolog naming UTF-8; texto later decodes
 * attribute bytes with that encoding and resolves entities. On the first error, falha records the
 * reason and moves the position to the end, so every later proxima returns false.
 */
#include "VarredorXml.h"

#include <optional>

namespace {

bool ehEspaco(char c)
{
    // Only the four XML white-space characters count; other control bytes become part of names.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Ends a name: white space, markup or the end of an attribute name.
bool terminaNome(char c)
{
    // Quotes and '?' also end a name, so a name never runs into a value or into the end of
    // "<?xml?>".
    return ehEspaco(c) || c == '/' || c == '>' || c == '<' || c == '=' || c == '?' || c == '"' || c == '\'';
}

bool mesmoNome(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The character of a named entity or a character reference ("#233", "#xE9"); nullopt when
// unknown. References to surrogates are kept as such, so that a pair of them joins up in UTF-16.
std::optional<char32_t> caractereDaEntidade(QByteArrayView nome)
{
    if (nome.startsWith('#')) {
        // "#x" or "#X" selects hexadecimal: "#xE9" is 0xE9 and "#233" is 233.
        const bool hexa = nome.size() > 1 && (nome[1] == 'x' || nome[1] == 'X');
        const QByteArrayView digitos = nome.sliced(hexa ? 2 : 1);
        // An empty number or a leading sign is refused, so only bare digits form a reference.
        if (digitos.isEmpty() || digitos[0] == '+' || digitos[0] == '-')
            return std::nullopt;
        bool ok = false;
        const uint codigo = digitos.toByteArray().toUInt(&ok, hexa ? 16 : 10);
        // Values above 0x10FFFF are beyond Unicode and are refused.
        if (!ok || codigo > 0x10FFFF)
            return std::nullopt;
        return codigo;
    }
    static const struct { const char *nome; char32_t caractere; } nomeados[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''},
    };
    // Named entities are compared ignoring case, so "&AMP;" is also read as '&'.
    for (const auto &n : nomeados) {
        if (mesmoNome(nome, n.nome))
            return n.caractere;
    }
    return std::nullopt;
}

void acrescentaCaractere(QString *texto, char32_t caractere)
{
    // Code points up to 0xFFFF, surrogate halves included, go in as a single UTF-16 unit, so a
    // high and a low surrogate reference in a row join into one pair. Larger code points are
    // appended as their own surrogate pair.
    if (caractere <= 0xFFFF)
        texto->append(QChar(char16_t(caractere)));
    else
        texto->append(QChar::fromUcs4(caractere));
}

} // namespace

VarredorXml::VarredorXml(QByteArrayView bytes) : m_bytes(bytes)
{
    // The byte-order mark is skipped and sets UTF-8 before any prolog is read.
    if (m_bytes.startsWith("\xEF\xBB\xBF")) {
        m_utf8 = true;
        m_pos = 3;
    }
}

bool VarredorXml::falha(const QString &motivo)
{
    m_erro = motivo;
    // Jumping to the end makes every later proxima return false at once.
    m_pos = m_bytes.size();
    return false;
}

void VarredorXml::pulaEspacos()
{
    while (m_pos < m_bytes.size() && ehEspaco(m_bytes[m_pos]))
        ++m_pos;
}

// Moves past the next occurrence of `fim`; false when there is none.
bool VarredorXml::pulaAte(QByteArrayView fim)
{
    // On a miss m_pos stays where it was, and the caller reports the error through falha.
    const qsizetype achado = m_bytes.indexOf(fim, m_pos);
    if (achado < 0)
        return false;
    m_pos = achado + fim.size();
    return true;
}

QByteArrayView VarredorXml::nome()
{
    const qsizetype inicio = m_pos;
    // The result is empty when the current byte already ends a name; every caller treats an empty
    // name as an error.
    while (m_pos < m_bytes.size() && !terminaNome(m_bytes[m_pos]))
        ++m_pos;
    return m_bytes.sliced(inicio, m_pos - inicio);
}

bool VarredorXml::proxima(Marca *marca)
{
    while (m_pos < m_bytes.size()) {
        // Text between tags is skipped by jumping to the next '<'. Finding no more '<' is a normal
        // end and leaves m_erro unset.
        const qsizetype abre = m_bytes.indexOf('<', m_pos);
        if (abre < 0) {
            m_pos = m_bytes.size();
            return false;
        }
        m_pos = abre;
        const qsizetype posicao = m_pos;
        const QByteArrayView resto = m_bytes.sliced(m_pos);
        if (resto.startsWith("<?")) {
            // leInstrucao has already called falha on any error.
            if (!leInstrucao())
                return false;
        } else if (resto.startsWith("<!--")) {
            if (!pulaAte("-->"))
                return falha(QStringLiteral("comentário sem fim na posição %1").arg(posicao));
        } else if (resto.startsWith("<![CDATA[")) {
            if (!pulaAte("]]>"))
                return falha(QStringLiteral("seção CDATA sem fim na posição %1").arg(posicao));
        } else if (resto.startsWith("<!")) {
            if (!pulaAte(">"))
                return falha(QStringLiteral("declaração sem fim na posição %1").arg(posicao));
        } else {
            ++m_pos;
            *marca = Marca();
            marca->fechamento = m_pos < m_bytes.size() && m_bytes[m_pos] == '/';
            if (marca->fechamento)
                ++m_pos;
            marca->nome = nome();
            if (marca->nome.isEmpty())
                return falha(QStringLiteral("marca sem nome na posição %1").arg(posicao));
            if (!leAtributos(marca, false))
                return false;
            // An end tag may carry neither attributes nor "/>": "</a/>" and "</a x='1'>" are both
            // rejected.
            if (marca->fechamento && (marca->vazia || !marca->atributos.isEmpty()))
                return falha(QStringLiteral("marca de fim inválida na posição %1").arg(posicao));
            return true;
        }
    }
    return false;
}

// Reads the attributes up to the end of the tag ("/>" or ">", or "?>" for an instruction).
bool VarredorXml::leAtributos(Marca *marca, bool instrucao)
{
    const qsizetype inicioDaMarca = m_pos;
    for (;;) {
        pulaEspacos();
        if (m_pos >= m_bytes.size())
            return falha(QStringLiteral("marca sem fim perto da posição %1").arg(inicioDaMarca));
        const char c = m_bytes[m_pos];
        // Inside an instruction a bare '>' does not end it: nome returns empty there, and the tag
        // fails as an unexpected character.
        if (c == '>' && !instrucao) {
            ++m_pos;
            return true;
        }
        if (c == (instrucao ? '?' : '/')) {
            if (m_pos + 1 >= m_bytes.size() || m_bytes[m_pos + 1] != '>')
                return falha(QStringLiteral("marca malformada perto da posição %1").arg(m_pos));
            // `vazia` is set only by an element's "/>"; the "?>" that ends an instruction leaves
            // it false.
            marca->vazia = !instrucao;
            m_pos += 2;
            return true;
        }
        Atributo atributo;
        atributo.nome = nome();
        if (atributo.nome.isEmpty())
            return falha(QStringLiteral("caractere inesperado na posição %1").arg(m_pos));
        pulaEspacos();
        if (m_pos >= m_bytes.size() || m_bytes[m_pos] != '=')
            return falha(QStringLiteral("atributo %1 sem valor").arg(QString::fromLatin1(atributo.nome)));
        ++m_pos;
        pulaEspacos();
        const char aspa = m_pos < m_bytes.size() ? m_bytes[m_pos] : '\0';
        if (aspa != '"' && aspa != '\'')
            return falha(QStringLiteral("valor do atributo %1 sem aspas").arg(QString::fromLatin1(atributo.nome)));
        const qsizetype inicio = m_pos + 1;
        // The value runs to the next matching quote, so it may hold '>' or the other quote
        // character. Entities stay unresolved until texto is called.
        const qsizetype fim = m_bytes.indexOf(aspa, inicio);
        if (fim < 0)
            return falha(QStringLiteral("valor do atributo %1 sem fim").arg(QString::fromLatin1(atributo.nome)));
        // This is a view into the scanned bytes, so it is valid only while those bytes are.
        atributo.valor = m_bytes.sliced(inicio, fim - inicio);
        m_pos = fim + 1;
        marca->atributos.append(atributo);
    }
}

// A processing instruction; the XML prolog may switch the encoding to UTF-8.
bool VarredorXml::leInstrucao()
{
    const qsizetype posicao = m_pos;
    m_pos += 2;
    Marca instrucao;
    instrucao.nome = nome();
    // Instructions other than the prolog are skipped whole, up to "?>".
    if (!mesmoNome(instrucao.nome, "xml")) {
        if (!pulaAte("?>"))
            return falha(QStringLiteral("instrução sem fim na posição %1").arg(posicao));
        return true;
    }
    if (!leAtributos(&instrucao, true))
        return false;
    for (const Atributo &atributo : std::as_const(instrucao.atributos)) {
        if (mesmoNome(atributo.nome, "encoding"))
            m_utf8 = mesmoNome(atributo.valor, "UTF-8") || mesmoNome(atributo.valor, "UTF8");
    }
    return true;
}

QString VarredorXml::texto(QByteArrayView bruto) const
{
    auto decodifica = [this](QByteArrayView trecho) {
        return m_utf8 ? QString::fromUtf8(trecho) : QString::fromLatin1(trecho);
    };
    if (!bruto.contains('&'))
        return decodifica(bruto);

    QString texto;
    texto.reserve(bruto.size());
    qsizetype pos = 0;
    while (pos < bruto.size()) {
        const qsizetype e = bruto.indexOf('&', pos);
        if (e < 0) {
            texto += decodifica(bruto.sliced(pos));
            break;
        }
        // The text is decoded in pieces between the '&' characters. '&' is ASCII, so it never
        // falls inside a UTF-8 sequence, and each piece decodes whole.
        texto += decodifica(bruto.sliced(pos, e - pos));
        constexpr qsizetype kMaiorEntidade = 16;
        // Looks for ';' only within 16 bytes of the '&', and fim is that ';''s offset from the
        // '&': for "&amp;x", fim is 4, the name is "amp", and scanning resumes after the ';'.
        const qsizetype fim = bruto.sliced(e, std::min(kMaiorEntidade, bruto.size() - e)).indexOf(';');
        const std::optional<char32_t> caractere =
            fim > 0 ? caractereDaEntidade(bruto.sliced(e + 1, fim - 1)) : std::nullopt;
        if (caractere) {
            acrescentaCaractere(&texto, *caractere);
            pos = e + fim + 1;
        } else {
            // An unknown or unterminated reference is kept literally: "&foo;" stays "&foo;", and
            // scanning resumes just after the '&'.
            texto += u'&';
            pos = e + 1;
        }
    }
    return texto;
}
