#pragma once
// A field of a client dataset: its name, its type and the sizes the data packets carry.

#include <QString>

enum class TipoCampo {
    Texto,    // "string" (ANSI), WIDTH = maximum length
    Inteiro,  // "i1" "i2" "i4" "i8" and unsigned forms
    Decimal,  // "fixed" / "fixedFMT" (DECIMALS = scale)
    Real,     // "r8" / "r4"
    Logico,   // "boolean"
    Data,     // "date"
    Hora,     // "time"
    DataHora, // "dateTime" / "SQLdateTime"
    Blob,     // "bin.hex", Base64 bytes
    Memo,     // "bin.hex" SUBTYPE="Text", plain text
};

struct Campo
{
    QString nome;
    TipoCampo tipo = TipoCampo::Texto;
    int largura = 0;  // Texto: maximum length (0: no limit); Decimal: precision
    int decimais = 0; // Decimal: digits after the point

    bool operator==(const Campo &) const = default;
};
