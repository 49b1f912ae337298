#pragma once
// An in-memory client dataset: a table of typed fields and rows with a cursor, loaded from the
// XML data packet the central server sends and written back as XML or as a binary packet.
// Field names are matched case-insensitively. Everything here is GUI-free.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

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
    int largura = 0;
    int decimais = 0;

    bool operator==(const Campo &) const = default;
};

class ConjuntoDados
{
public:
    // Structure. Defining the fields closes the dataset and drops its rows.
    void defineCampos(QList<Campo> campos);
    const QList<Campo> &campos() const;
    int indiceCampo(QStringView nome) const; // -1 when there is no such field

    // State: closed (no data), open and empty, open with rows.
    bool ativo() const;
    void abre();  // opens with the defined fields and no rows
    void fecha(); // drops the rows, keeps the fields
    bool vazio() const;
    int quantidadeLinhas() const;

    // Cursor.
    void primeiro();
    void proximo();
    bool fim() const;
    int linha() const;

    // Values of the current row. A missing field or a NULL value reads as null / empty.
    bool nulo(QStringView campo) const;
    QVariant valor(QStringView campo) const;
    // The value as text, Brazilian forms: numbers in the general format with a decimal comma,
    // dates dd/MM/yyyy, times HH:mm:ss, logical values "True"/"False", blobs byte for byte.
    QString texto(QStringView campo) const;
    QByteArray blob(QStringView campo) const;

    // Appends a row, values in field order (an invalid QVariant is NULL), and opens the dataset.
    // Texto/Memo take QString; Inteiro qint64; Decimal/Real double; Logico bool; Data QDate;
    // Hora QTime; DataHora QDateTime; Blob QByteArray.
    void acrescentaLinha(const QVariantList &valores);

    // Loads an XML data packet. The packet is 8-bit text, one byte per character (Latin-1), as the
    // link deciphers it; junk after the end tag is ignored. On a malformed packet it returns false,
    // sets *erro to a readable reason and leaves the dataset as it was.
    bool carregaXml(QByteArrayView pacote, QString *erro = nullptr);
    // The XML data packet, 8-bit text: characters 0xA0-0xFF as single bytes, every other
    // non-ASCII character as a numeric reference, so that it passes the link unchanged.
    QByteArray xml() const;
    // The binary data packet (the ".cds" form).
    QByteArray binario() const;

    // Takes over another dataset's fields and rows (the whole packet), cursor on the first row.
    void copiaDe(const ConjuntoDados &outro);

private:
    QList<Campo> m_campos;
    QList<QVariantList> m_linhas;
    bool m_ativo = false;
    int m_linha = 0;
};
