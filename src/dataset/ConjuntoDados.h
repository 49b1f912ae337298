#pragma once
// An in-memory client dataset: a table of typed fields and rows with a cursor, loaded from the
// XML data packet the central server sends and written back as XML or as a binary packet.
// Field names are matched case-insensitively. Everything here is GUI-free.

#include "Campo.h"
#include "DecodificacaoAntecipada.h"
#include "Tabela.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class ConjuntoDados
{
public:
    // Structure. Defining the fields closes the dataset and drops its rows.
    void defineCampos(QList<Campo> campos);
    const QList<Campo> &campos() const;
    int indiceCampo(QStringView nome) const; // -1 when there is no such field

    // State: closed (no data), open and empty, open with rows.
    bool ativo() const;
    void abre();  // opens with the defined fields and no rows (an open dataset stays as it is)
    void fecha(); // drops the rows, keeps the fields
    bool vazio() const;
    int quantidadeLinhas() const;

    // Cursor. primeiro() sets fim() only when there are no rows; proximo() from the last row sets
    // fim() and stays there; anterior() from the first row stays there; any move but a failed
    // proximo() clears fim(). A closed or empty dataset is always at fim().
    void primeiro();
    void proximo();
    void anterior();
    bool fim() const;
    int linha() const; // index of the current row from 0; -1 when there is none

    // Values of the current row. A missing field or a NULL value reads as null / empty.
    bool nulo(QStringView campo) const;
    QVariant valor(QStringView campo) const;
    // The value as text, Brazilian forms: numbers in the general format with a decimal comma,
    // dates dd/MM/yyyy, times HH:mm:ss, logical values "True"/"False", blobs and memos byte
    // for byte as Latin-1 characters.
    QString texto(QStringView campo) const;
    // The bytes of a Blob; a Memo (or any other value's text) as Latin-1 bytes.
    QByteArray blob(QStringView campo) const;

    // Appends a row, values in field order (an invalid QVariant is NULL; missing trailing values
    // are NULL), opens the dataset and moves the cursor to the new row.
    // Texto/Memo take QString; Inteiro qint64; Decimal/Real double; Logico bool; Data QDate;
    // Hora QTime; DataHora QDateTime; Blob QByteArray. Other types are converted when they can be.
    void acrescentaLinha(const QVariantList &valores);

    // Loads an XML data packet. The packet is 8-bit text, one byte per character (Latin-1), as the
    // link deciphers it, unless it declares encoding="UTF-8"; junk after the end tag is ignored.
    // On success the dataset is open with the cursor on the first row. On a malformed packet it
    // returns false, sets *erro to a readable reason and leaves the dataset as it was.
    // `trechos`: Base64 runs decoded and taken out of the text as it arrived (see
    // DecodificacaoAntecipada); the packet loads as it would with them in place.
    bool carregaXml(QByteArrayView pacote, QString *erro = nullptr, QList<TrechoBase64> trechos = {});
    // The XML data packet, 8-bit text: characters 0xA0-0xFF as single bytes, every other
    // non-ASCII character as a numeric reference, so that it passes the link unchanged.
    QByteArray xml() const;
    // The binary data packet (the ".cds" form).
    QByteArray binario() const;

    // Takes over another dataset's fields, rows and state (a copy), cursor on the first row.
    void copiaDe(const ConjuntoDados &outro);

    // Orders the rows by the named fields, ascending, as an index on them would: NULL first,
    // numbers and dates by value, texts case-sensitively; rows that compare equal keep their
    // order. The cursor goes to the first row.
    void ordenaPor(const QStringList &campos);

private:
    // The current row's value of the field (and the field's type); nullptr when the field is
    // missing, there is no current row or the value is NULL.
    const QVariant *valorAtual(QStringView campo, TipoCampo *tipo = nullptr) const;

    Tabela m_tabela;
    bool m_ativo = false;
    int m_linha = 0;
    bool m_fim = true;
};
