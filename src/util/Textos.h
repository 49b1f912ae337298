#pragma once
// Fixed-width fields, digits and numbers out of free text, the general number format and the
// event-pumping wait. Numbers and dates always use the Brazilian forms (decimal comma,
// day/month/year, 24-hour time), never the machine's locale.

#include <QDateTime>
#include <QString>

#include <optional>

// Fixed-width field: the fill text repeated on the left (or the right) up to the width,
// then cut to its first `largura` characters.
QString Preenche(QStringView texto, QStringView enchimento, bool aDireita, int largura);

// The text without its leading and trailing blanks and control characters (every character up to
// U+0020); "blank" is a text that nothing is left of.
QString Apara(QStringView texto);
inline bool EmBranco(QStringView texto) { return Apara(texto).isEmpty(); }

// The digits of the text; leading zeros are kept only with `manterZeros`. An empty result
// becomes "0" unless `permiteVazio`.
QString SoDigitos(bool manterZeros, QStringView texto, bool permiteVazio);

// All digits of the text read as one decimal number; no digit gives 0.
long double DigitosParaNumero(QStringView texto);

// Signed whole number from the digits of the text ("-" anywhere makes it negative);
// 0 when the digits do not fit a 32-bit signed integer.
qint64 TextoParaInteiro(QStringView texto);

// Signed decimal number; only the last occurrence of `separador` (empty: ",") counts as the
// decimal point, every other non-digit is skipped.
double TextoParaNumero(QStringView separador, QStringView texto);

// A truth value out of text as the configuration files hold it: "True" or "False" in any letter
// case, or a number (decimal comma), 0 being false; surrounding blanks allowed. nullopt for
// anything else.
std::optional<bool> TextoParaLogico(QStringView texto);

// `rodadas` rounds (at least one) of processing pending events and sleeping 1 ms.
void Aguarda(int rodadas);

// The general number format with `digitos` significant digits: shortest form, decimal comma,
// exponent form ("1,5E-5", "1E15") below 0.0001 and from 10^digitos on.
QString FormatoGeral(long double valor, int digitos = 15);

// "dd/MM/yyyy HH:mm:ss", the time left out at exactly midnight.
QString DataHoraTexto(const QDateTime &momento);
