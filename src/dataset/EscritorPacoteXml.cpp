#include "EscritorPacoteXml.h"

#include "ValoresPacote.h"

#include <QSet>

#include <deque>

namespace {

void acrescentaReferencia(QByteArray *saida, char32_t codigo)
{
    saida->append("&#");
    saida->append(QByteArray::number(uint(codigo)).rightJustified(3, '0'));
    saida->append(';');
}

// Characters written as they are: printable ASCII but the five XML specials and the backslash,
// and the Latin-1 letters and signs.
bool passaDireto(char16_t c)
{
    if (c >= 0xA0 && c <= 0xFF)
        return true;
    return c >= 0x20 && c < 0x7F && c != u'<' && c != u'>' && c != u'"' && c != u'&' && c != u'\'' && c != u'\\';
}

// Appends characters of codes up to 0xFF, one byte each.
void acrescentaLatin1(QByteArray *saida, QStringView texto)
{
    const qsizetype inicio = saida->size();
    saida->resize(inicio + texto.size());
    std::transform(texto.begin(), texto.end(), saida->data() + inicio, [](QChar c) { return char(c.unicode()); });
}

// Appends the text escaped for an attribute value in double quotes. Runs of characters that need
// no escaping go in one piece, which keeps long values (program files in Base64) fast.
void acrescentaEscapado(QByteArray *saida, QStringView texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const qsizetype inicio = i;
        while (i < texto.size() && passaDireto(texto[i].unicode()))
            ++i;
        if (i > inicio)
            acrescentaLatin1(saida, texto.sliced(inicio, i - inicio));
        if (i == texto.size())
            break;
        const char16_t c = texto[i].unicode();
        switch (c) {
        case u'<': saida->append("&lt;"); continue;
        case u'>': saida->append("&gt;"); continue;
        case u'"': saida->append("&quot;"); continue;
        case u'&': saida->append("&amp;"); continue;
        case u'\'': saida->append("&apos;"); continue;
        case u'\\': saida->append("&#092;"); continue;
        default: break;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            acrescentaReferencia(saida, QChar::surrogateToUcs4(c, texto[i + 1].unicode()));
            ++i;
        } else {
            acrescentaReferencia(saida, c);
        }
    }
}

void acrescentaAtributo(QByteArray *saida, QByteArrayView nome, QStringView valor)
{
    saida->append(' ');
    saida->append(nome);
    saida->append("=\"");
    acrescentaEscapado(saida, valor);
    saida->append('"');
}

bool cabeEmNome(QChar c)
{
    if (c.unicode() < 0x80)
        return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
    return c.unicode() <= 0xFF && c.isLetter();
}

// The ROW attribute names: field names with every character an XML name cannot hold (or the
// 8-bit text cannot carry) turned into "_", made unique (a numeric suffix), never "RowState".
QStringList nomesDeAtributo(const QList<Campo> &campos)
{
    QSet<QString> usados = {QStringLiteral("rowstate")};
    QStringList nomes;
    for (const Campo &campo : campos) {
        QString base = campo.nome;
        for (QChar &c : base) {
            if (!cabeEmNome(c))
                c = u'_';
        }
        if (base.isEmpty())
            base = QStringLiteral("_");
        QString nome = base;
        for (int sufixo = 2; usados.contains(nome.toCaseFolded()); ++sufixo)
            nome = base + u'_' + QString::number(sufixo);
        usados.insert(nome.toCaseFolded());
        nomes.append(nome);
    }
    return nomes;
}

// Which Inteiro columns hold a value beyond 32 bits (their FIELD says "i8").
QList<bool> inteirosLargos(const Tabela &tabela)
{
    QList<bool> largos(tabela.campos.size());
    for (int i = 0; i < tabela.campos.size(); ++i)
        largos[i] = tabela.campos[i].tipo == TipoCampo::Inteiro && tabela.inteiroLargo(i);
    return largos;
}

void acrescentaCampos(QByteArray *saida, const QList<Campo> &campos, const QList<bool> &largos, const QStringList &atributos)
{
    saida->append("<FIELDS>");
    for (int i = 0; i < campos.size(); ++i) {
        const Campo &campo = campos[i];
        const NomeTipo tipo = NomeDoTipo(campo.tipo, largos[i]);
        saida->append("<FIELD");
        acrescentaAtributo(saida, "attrname", atributos[i]);
        if (atributos[i] != campo.nome)
            acrescentaAtributo(saida, "fieldname", campo.nome);
        acrescentaAtributo(saida, "fieldtype", QString::fromLatin1(tipo.fieldtype));
        if (campo.tipo == TipoCampo::Decimal)
            acrescentaAtributo(saida, "DECIMALS", QString::number(campo.decimais));
        if (campo.largura > 0 && (campo.tipo == TipoCampo::Texto || campo.tipo == TipoCampo::Decimal))
            acrescentaAtributo(saida, "WIDTH", QString::number(campo.largura));
        if (!tipo.subtype.isEmpty())
            acrescentaAtributo(saida, "SUBTYPE", QString::fromLatin1(tipo.subtype));
        saida->append("/>");
    }
    saida->append("</FIELDS>");
}

// What the fields of a packet give, whatever its rows: the start of each ROW attribute
// (` NAME="`) and the packet up to its rows for the last Inteiro widths it was written with.
struct Forma
{
    QList<Campo> campos;
    QStringList atributos;
    QList<QByteArray> iniciosAtributo;
    QList<bool> largos;
    QByteArray cabecalho;

    const QByteArray &cabecalhoPara(const QList<bool> &largosDasLinhas)
    {
        if (cabecalho.isEmpty() || largos != largosDasLinhas) {
            largos = largosDasLinhas;
            cabecalho = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>";
            acrescentaCampos(&cabecalho, campos, largos, atributos);
            cabecalho.append("<PARAMS/></METADATA><ROWDATA>");
        }
        return cabecalho;
    }
};

// The form of these fields. The same fields come packet after packet (the server answers the
// same statements over and over): each thread keeps the last few forms.
Forma &formaDosCampos(const QList<Campo> &campos)
{
    constexpr size_t kFormasGuardadas = 8;
    thread_local std::deque<Forma> formas; // the most recently used first
    const auto achada = std::find_if(formas.begin(), formas.end(), [&](const Forma &f) { return f.campos == campos; });
    if (achada != formas.end()) {
        if (achada != formas.begin())
            std::rotate(formas.begin(), achada, achada + 1);
        return formas.front();
    }
    if (formas.size() == kFormasGuardadas)
        formas.pop_back();
    Forma forma{campos, nomesDeAtributo(campos), {}, {}, {}};
    for (const QString &atributo : std::as_const(forma.atributos))
        forma.iniciosAtributo.append(' ' + atributo.toLatin1() + "=\"");
    formas.push_front(std::move(forma));
    return formas.front();
}

constexpr QByteArrayView kFimPacote = "</ROWDATA></DATAPACKET>";

// One ROW element; `iniciosAtributo` as the fields' form has them.
void escreveLinha(QByteArray *saida, const QList<Campo> &campos, const QList<QByteArray> &iniciosAtributo,
                  const QVariantList &linha)
{
    saida->append("<ROW");
    for (int i = 0; i < campos.size(); ++i) {
        if (!linha[i].isValid())
            continue;
        saida->append(iniciosAtributo[i]);
        acrescentaEscapado(saida, EscreveValor(campos[i], linha[i]));
        saida->append('"');
    }
    saida->append("/>");
}

} // namespace

QByteArray EscrevePacoteXml(const Tabela &tabela)
{
    Forma &forma = formaDosCampos(tabela.campos);
    QByteArray saida = forma.cabecalhoPara(inteirosLargos(tabela));
    for (const QVariantList &linha : tabela.linhas)
        escreveLinha(&saida, tabela.campos, forma.iniciosAtributo, linha);
    saida.append(kFimPacote);
    return saida;
}

EscritorPacoteXml::EscritorPacoteXml(QList<Campo> campos)
    : m_campos(std::move(campos))
    , m_largos(m_campos.size())
    , m_iniciosAtributo(formaDosCampos(m_campos).iniciosAtributo)
    , m_linha(m_campos.size())
{
}

void EscritorPacoteXml::acrescentaLinha(const QVariantList &valores)
{
    for (int i = 0; i < m_campos.size(); ++i) {
        m_linha[i] = i < valores.size() ? ValorDoTipo(m_campos[i].tipo, valores[i]) : QVariant();
        if (m_campos[i].tipo == TipoCampo::Inteiro && Tabela::inteiroLargo(m_linha[i]))
            m_largos[i] = true;
    }
    escreveLinha(&m_linhas, m_campos, m_iniciosAtributo, m_linha);
    ++m_quantidadeLinhas;
}

QByteArray EscritorPacoteXml::conclui()
{
    const QByteArray &cabecalho = formaDosCampos(m_campos).cabecalhoPara(m_largos);
    QByteArray pacote;
    pacote.reserve(cabecalho.size() + m_linhas.size() + kFimPacote.size());
    pacote.append(cabecalho).append(std::exchange(m_linhas, {})).append(kFimPacote);
    return pacote;
}
