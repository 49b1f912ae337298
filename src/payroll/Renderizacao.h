#pragma once
// How the payroll files write numbers, dates and fixed-width fields. Always the Brazilian forms
// (decimal comma, dd/MM/yyyy, R$), whatever the machine's locale: the files are read by Brazilian
// payroll systems.

#include <QDate>
#include <QString>

#include <stdexcept>

// Rounds half away from zero to two decimals, deciding on the decimal text of x × 100 so that
// binary representation errors (0.005 is 0.00499999...) do not move the result.
double Arredonda(double x);

// The decimal text of an amount given as text (decimal comma): rounded to two decimals, the
// mark `marca` as decimal point, at least one integer digit and two decimals. With `moeda` the
// result is then written as Brazilian currency text ("R$ 1.234,50").
QString FormataDecimal(bool moeda, QStringView marca, QStringView texto);

// The renderings of an amount text (as a dataset column gives it, decimal comma):
QString G(double x);                          // general text: "1234,5"
QString D(QStringView marca, QStringView valor); // two decimals: D(u".", "1234,5") = "1234.50"
QString CD(QStringView valor);                // every digit of D: "123450"; 0,5 gives "050"
QString CN(QStringView valor);                // cents without leading zeros: "123450"; 0,5 gives "50"

// Fixed-width fields: the text right-aligned (R) or left-aligned (L) in n characters, filled with
// c, a longer text cut to its first n characters.
QString R(int n, QChar c, QStringView texto);
QString L(int n, QChar c, QStringView texto);

// An amount that does not fit its field: a payroll file with a cut amount deducts a wrong sum.
class ValorNaoCabe : public std::runtime_error
{
public:
    ValorNaoCabe(QString valor, int largura);
    QString valor;
    int largura;
};

// An amount field: the amount text right-aligned in n characters filled with c; an amount wider
// than n throws ValorNaoCabe instead of being cut.
QString RValor(int n, QChar c, QStringView valor);

// The CPF mask "ddd.ddd.ddd-dd" of the digits of the text, filled from the right; a missing
// digit is a blank.
QString MascaraCpf(QStringView texto);

// Dates. The date of a value (a date, a date-time, or a text in the dd/MM/yyyy form); an invalid
// date when it has none.
QDate DataDe(const QVariant &valor);
// The short date text "dd/MM/yyyy".
QString DataCurta(const QDate &data);
// The short date text's digits: "ddMMyyyy".
QString DigitosData(const QDate &data);

// A value put between single quotes in an SQL text, every quote in it doubled.
QString Aspas(QStringView valor);
