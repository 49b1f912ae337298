#include "EscritorPacoteXml.h"

#include "ValoresPacote.h"

#include <QSet>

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

// Appends the text escaped for an attribute value in double quotes. Runs of characters that need
// no escaping go in one piece, which keeps long values (program files in Base64) fast.
void acrescentaEscapado(QByteArray *saida, QStringView texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const qsizetype inicio = i;
        while (i < texto.size() && passaDireto(texto[i].unicode()))
            ++i;
        if (i > inicio)
            saida->append(texto.sliced(inicio, i - inicio).toLatin1());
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

void acrescentaCampos(QByteArray *saida, const Tabela &tabela, const QStringList &atributos)
{
    saida->append("<FIELDS>");
    for (int i = 0; i < tabela.campos.size(); ++i) {
        const Campo &campo = tabela.campos[i];
        const NomeTipo tipo = NomeDoTipo(campo.tipo, campo.tipo == TipoCampo::Inteiro && tabela.inteiroLargo(i));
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

} // namespace

QByteArray EscrevePacoteXml(const Tabela &tabela)
{
    const QStringList atributos = nomesDeAtributo(tabela.campos);
    QByteArray saida = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA>";
    acrescentaCampos(&saida, tabela, atributos);
    saida.append("<PARAMS/></METADATA><ROWDATA>");
    for (const QVariantList &linha : tabela.linhas) {
        saida.append("<ROW");
        for (int i = 0; i < tabela.campos.size(); ++i) {
            if (linha[i].isValid())
                acrescentaAtributo(&saida, atributos[i].toLatin1(), EscreveValor(tabela.campos[i], linha[i]));
        }
        saida.append("/>");
    }
    saida.append("</ROWDATA></DATAPACKET>");
    return saida;
}
