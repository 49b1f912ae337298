/*
 * Renders amounts, dates and fixed-width fields as text. `FormataDecimal` is the core of the
 * amount renderings: it parses the comma-decimal text, rounds it with `Arredonda`, and rebuilds
 * the digits around the requested mark. The `moeda` flag turns that result into currency. D, CD
 * and CN wrap it. R and L pad through `Preenche`, and RValor first refuses amounts wider than the
 * field.
 */
#include "Renderizacao.h"

#include "Textos.h"

#include <QDateTime>
#include <QVariant>

#include <cmath>

namespace {

constexpr QChar kSeparadorDecimal = u',';
constexpr QChar kSeparadorMilhar = u'.';

// A general-format text (decimal comma, maybe an exponent) read back as a number.
double LeGeral(QString texto)
{
    return texto.replace(kSeparadorDecimal, u'.').toDouble();
}

// Brazilian currency text of a two-decimal amount: "R$ 1.234,50", "-R$ 0,50".
QString Moeda(double valor)
{
    const bool negativo = valor < 0;
    // 1234.5 gives 123450 cents. Its integer part "1234" takes a dot at position 1, giving
    // "1.234", then ",50".
    const qint64 centavos = qint64(std::llround(std::fabs(valor) * 100));
    QString inteiros = QString::number(centavos / 100);
    for (qsizetype i = inteiros.size() - 3; i > 0; i -= 3)
        inteiros.insert(i, kSeparadorMilhar);
    const QString texto = QStringLiteral("R$ ") + inteiros + kSeparadorDecimal
                          + QStringLiteral("%1").arg(centavos % 100, 2, 10, QLatin1Char('0'));
    return negativo ? u'-' + texto : texto;
}

} // namespace

double Arredonda(double x)
{
    // For 0.125 the general text of 12.5 is read back as 12.5. Its fraction 0.5 rounds up to 13,
    // giving 0.13.
    const double vezes100 = LeGeral(FormatoGeral(x * 100));
    double inteira = std::trunc(vezes100);
    const double fracao = vezes100 - inteira;
    if (fracao >= 0.5)
        inteira += 1;
    else if (fracao <= -0.5)
        inteira -= 1;
    return inteira / 100;
}

QString FormataDecimal(bool moeda, QStringView marca, QStringView texto)
{
    QString fonte = texto.toString();
    if (SoDigitos(false, texto, false) != u"0")
        fonte = G(Arredonda(TextoParaNumero(QString(kSeparadorDecimal), texto)));

    QString resultado;
    qsizetype fimDaMarca = -1; // where the decimals begin, once the mark is written
    bool negativo = false;
    // Only the first comma becomes the mark, and any other non-digit except '-' is dropped. With
    // mark "." the text "-12,5" becomes "12.5", then "12.50", then "-12.50".
    for (const QChar c : std::as_const(fonte)) {
        if (c >= u'0' && c <= u'9') {
            resultado += c;
        } else if (c == kSeparadorDecimal && fimDaMarca < 0) {
            if (resultado.isEmpty())
                resultado += u'0';
            resultado += marca;
            fimDaMarca = resultado.size();
        } else if (c == u'-') {
            negativo = true;
        }
    }
    if (resultado.isEmpty())
        resultado = QStringLiteral("0");
    if (fimDaMarca < 0)
        resultado += marca.toString() + QStringLiteral("00");
    else if (const qsizetype decimais = resultado.size() - fimDaMarca; decimais < 2)
        resultado += QString(2 - decimais, u'0');
    if (negativo)
        resultado.prepend(u'-');

    if (moeda)
        return Moeda(TextoParaNumero(marca, resultado));
    return resultado;
}

QString G(double x)
{
    return FormatoGeral(x);
}

QString D(QStringView marca, QStringView valor)
{
    return FormataDecimal(false, marca, valor);
}

QString CD(QStringView valor)
{
    return SoDigitos(true, D(u".", valor), false);
}

QString CN(QStringView valor)
{
    return SoDigitos(false, FormataDecimal(true, u",", valor), false);
}

QString R(int n, QChar c, QStringView texto)
{
    return Preenche(texto, QStringView(&c, 1), false, n);
}

QString L(int n, QChar c, QStringView texto)
{
    return Preenche(texto, QStringView(&c, 1), true, n);
}

ValorNaoCabe::ValorNaoCabe(QString valor_, int largura_)
    : std::runtime_error("valor maior que o campo")
    , valor(std::move(valor_))
    , largura(largura_)
{
}

QString RValor(int n, QChar c, QStringView valor)
{
    // This check comes before padding because R would cut a longer text to its first n characters.
    if (valor.size() > n)
        throw ValorNaoCabe(valor.toString(), n);
    return R(n, c, valor);
}

QString MascaraCpf(QStringView texto)
{
    // Only the last 11 digits are kept, so a longer run loses its leading digits.
    const QString digitos = SoDigitos(true, texto, true).right(11).rightJustified(11, u' ');
    return digitos.left(3) + u'.' + digitos.mid(3, 3) + u'.' + digitos.mid(6, 3) + u'-' + digitos.right(2);
}

QDate DataDe(const QVariant &valor)
{
    switch (valor.typeId()) {
    case QMetaType::QDate: return valor.toDate();
    case QMetaType::QDateTime: return valor.toDateTime().date();
    // Only the first 10 characters are parsed, so a trailing time is ignored; any other form gives
    // an invalid date.
    default: return QDate::fromString(valor.toString().left(10), QStringLiteral("dd/MM/yyyy"));
    }
}

QString DataCurta(const QDate &data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

QString DigitosData(const QDate &data)
{
    return SoDigitos(true, DataCurta(data), true);
}

QString Aspas(QStringView valor)
{
    // The text A'B becomes 'A''B'.
    return u'\'' + valor.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
}
