#pragma once
// A forgiving scanner of the XML that data packets use, straight over the bytes: it hands out
// start and end tags with their raw attributes and skips text, comments, processing
// instructions, CDATA sections and declarations. Bytes are Latin-1 characters unless the packet
// starts with a UTF-8 byte-order mark or its prolog declares encoding="UTF-8".

#include <QByteArrayView>
#include <QList>
#include <QString>

class VarredorXml
{
public:
    struct Atributo
    {
        QByteArrayView nome;
        QByteArrayView valor; // raw, entities unresolved
    };

    struct Marca
    {
        QByteArrayView nome;
        QList<Atributo> atributos;
        bool fechamento = false; // </nome>
        bool vazia = false;      // <nome/>
    };

    explicit VarredorXml(QByteArrayView bytes);

    // The next tag. False at the end of the input or on malformed markup; erro() tells which.
    bool proxima(Marca *marca);
    QString erro() const { return m_erro; }

    // Raw bytes as text in the packet's encoding, with entities and character references
    // (decimal and hexadecimal) resolved. An unknown entity is kept as written.
    QString texto(QByteArrayView bruto) const;

private:
    bool falha(const QString &motivo);
    void pulaEspacos();
    bool pulaAte(QByteArrayView fim);
    QByteArrayView nome();
    bool leAtributos(Marca *marca, bool instrucao);
    bool leInstrucao();

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_utf8 = false;
    QString m_erro;
};
