#include "Textos.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {
constexpr QChar kSeparadorDecimal = u',';

bool ehDigito(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

QString Preenche(QStringView texto, QStringView enchimento, bool aDireita, int largura)
{
    // For example, "42" with fill "0" and width 5 on the left gives falta 3 and "00042". A fill of
    // several characters can overshoot, so the result is cut back to the width, and a negative
    // width cuts it to empty.
    const qsizetype falta = largura - texto.size();
    QString preenchimento;
    if (falta >= 1)
        preenchimento = enchimento.toString().repeated(falta);
    QString resultado = aDireita ? texto.toString() + preenchimento : preenchimento + texto.toString();
    if (resultado.size() > largura)
        resultado.truncate(qMax(largura, 0));
    return resultado;
}

QString SoDigitos(bool manterZeros, QStringView texto, bool permiteVazio)
{
    QString resultado;
    for (QChar c : texto) {
        if (!ehDigito(c))
            continue;
        // A zero is kept once any digit has been taken. So without manterZeros, "007" gives "7",
        // and "000" gives an empty result.
        if (c != u'0' || manterZeros || !resultado.isEmpty())
            resultado += c;
    }
    if (resultado.isEmpty() && !permiteVazio)
        resultado = QStringLiteral("0");
    return resultado;
}

long double DigitosParaNumero(QStringView texto)
{
    long double valor = 0;
    for (QChar c : texto) {
        // Non-digits are skipped anywhere, so "1.234,5" reads as 12345.
        if (ehDigito(c))
            valor = valor * 10 + (c.unicode() - u'0');
    }
    return valor;
}

QString Apara(QStringView texto)
{
    // Everything up to U+0020 counts, including tab, newline and NUL.
    const auto ehBrancoOuControle = [](QChar c) { return c.unicode() <= 0x20; };
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && ehBrancoOuControle(texto.at(inicio)))
        ++inicio;
    while (fim > inicio && ehBrancoOuControle(texto.at(fim - 1)))
        --fim;
    return texto.sliced(inicio, fim - inicio).toString();
}

qint64 TextoParaInteiro(QStringView texto)
{
    const QString digitos = SoDigitos(false, texto, false);
    bool ok = false;
    // toInt fails above 2147483647, so "3000000000" gives 0. The sign comes from a '-' at any
    // position.
    const int valor = digitos.toInt(&ok);
    if (!ok)
        return 0;
    return texto.contains(u'-') ? -qint64(valor) : qint64(valor);
}

std::optional<bool> TextoParaLogico(QStringView texto)
{
    const QStringView t = texto.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double numero = t.toString().replace(kSeparadorDecimal, u'.').toDouble(&ok);
    if (!ok || t.contains(u'.'))
        return std::nullopt;
    return numero != 0;
}

double TextoParaNumero(QStringView separador, QStringView texto)
{
    const QString sep = separador.isEmpty() ? QString(kSeparadorDecimal) : separador.toString();
    QString r;
    bool negativo = false;
    for (QChar c : texto) {
        if (ehDigito(c))
            r += c;
        else if (sep.size() == 1 && c == sep.front())
            r = SoDigitos(true, r, false) + kSeparadorDecimal;
        else if (c == u'-')
            negativo = true;
    }
    if (r.isEmpty())
        r = QStringLiteral("0");
    else if (negativo)
        r.prepend(u'-');
    // Only a separator and no digits gives "0,", read as 0.
    r.replace(kSeparadorDecimal, u'.');
    return r.toDouble();
}

void Aguarda(int rodadas)
{
    // The do-while runs at least once, so zero or negative rodadas still waits one round. Events
    // are pumped only when an application object exists.
    do {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        QThread::msleep(1);
    } while (--rodadas >= 1);
}

QString FormatoGeral(long double valor, int digitos)
{
    if (valor == 0)
        return QStringLiteral("0");
    char buffer[80];
    // %.*Le with digitos-1 decimals already rounds to digitos significant digits. For example,
    // 1234.5 with 15 digits prints 1.23450000000000e+03.
    std::snprintf(buffer, sizeof buffer, "%.*Le", digitos - 1, valor);
    // buffer: [-]d.ddddde[+-]xx
    QString mantissa;
    const char *p = buffer;
    const bool negativo = *p == '-';
    if (negativo)
        ++p;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            mantissa += QLatin1Char(*p);
    }
    const int expoente = std::atoi(p + 1);
    // Trailing zeros are dropped from the significant digits, so that example leaves mantissa
    // "12345" and exponent 3.
    while (mantissa.size() > 1 && mantissa.endsWith(u'0'))
        mantissa.chop(1);

    QString texto;
    // Exponent 3 is below 15, so that example takes the next branch: "1234" and then ",5".
    if (expoente >= digitos || expoente < -4) {
        texto = mantissa.left(1);
        if (mantissa.size() > 1)
            texto += kSeparadorDecimal + mantissa.mid(1);
        texto += u'E' + QString::number(expoente);
    } else if (expoente >= 0) {
        // leftJustified pads with zeros when the mantissa is shorter. For 1000, mantissa "1" with
        // exponent 3 becomes "1000".
        const QString inteiros = mantissa.left(expoente + 1).leftJustified(expoente + 1, u'0');
        texto = inteiros;
        if (mantissa.size() > expoente + 1)
            texto += kSeparadorDecimal + mantissa.mid(expoente + 1);
    } else {
        // For 0,00125 the exponent is -3, giving "0," then two zeros then "125".
        texto = QStringLiteral("0") + kSeparadorDecimal + QString(-expoente - 1, u'0') + mantissa;
    }
    return negativo ? u'-' + texto : texto;
}

QString DataHoraTexto(const QDateTime &momento)
{
    QString texto = momento.date().toString(QStringLiteral("dd/MM/yyyy"));
    // Only an exact midnight drops the time; one millisecond past it still shows "00:00:00".
    if (momento.time().msecsSinceStartOfDay() != 0)
        texto += u' ' + momento.time().toString(QStringLiteral("HH:mm:ss"));
    return texto;
}
