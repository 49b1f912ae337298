#pragma once
// Field types and values as the XML data packet writes them: the fieldtype/SUBTYPE names
// and the text of each value in a ROW attribute.

#include "Campo.h"

#include <QByteArray>
#include <QVariant>
#include <optional>

// The field type of a FIELD element, names compared without regard to case. A nested table
// gives nullopt (the dataset leaves it out); an unknown type reads as Texto.
std::optional<TipoCampo> TipoDoPacote(QStringView fieldtype, QStringView subtype);

// fieldtype and SUBTYPE written for a field; `largo` picks "i8" over "i4" for Inteiro.
struct NomeTipo
{
    QByteArray fieldtype;
    QByteArray subtype; // empty: no SUBTYPE attribute
};
NomeTipo NomeDoTipo(TipoCampo tipo, bool largo);

// Reads the text of a ROW attribute as a value of the type. An empty text (or, for numbers,
// dates and times, a text without a digit) is NULL, except for Texto, Memo and Blob, where it is
// an empty value. Returns false when the text is no value of that type.
bool LeValor(TipoCampo tipo, const QString &texto, QVariant *valor);

// A Blob straight from the packet's Base64 bytes (Base64 holds no entities), so that a large
// value is decoded without a text copy of it. Returns false when it is not Base64.
bool LeBlob(QByteArrayView base64, QVariant *valor);

// A Blob whose first groups were decoded already into `inicio` (whole groups of alphabet
// characters, taken out of the packet's text by DecodificacaoAntecipada) and whose remaining
// characters are `resto`: what LeBlob gives for the whole value, whenever `resto` holds only
// alphabet characters before its last group. Otherwise returns false with `inicio` as it was, and
// the caller reads the whole value with LeBlob.
bool LeBlobContinuado(QByteArray &inicio, QByteArrayView resto, QVariant *valor);

// The text of a non-null value in a ROW attribute, before escaping. Blobs come as Base64.
QString EscreveValor(const Campo &campo, const QVariant &valor);

// The value in the form a field of the type keeps (see ConjuntoDados::acrescentaLinha); NULL
// when it has none.
QVariant ValorDoTipo(TipoCampo tipo, const QVariant &valor);
