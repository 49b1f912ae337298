#pragma once
// The replies of the server link as the socket delivers them, in chunks of any size: each reply is
// a 15-character header announcing the body's length, then the enciphered body. The body of the
// reply at the front is deciphered as its bytes arrive, and the Base64 of a data packet's blobs
// decoded as it is deciphered, so a long reply (a program file) is ready as soon as its last byte
// is in: neither its raw bytes nor its Base64 are ever kept whole. Bytes after the front reply
// wait raw until it has been handed over: the key they are deciphered under may be the one that
// reply sets.

#include "Cifra.h"
#include "DecodificacaoAntecipada.h"

#include <QByteArray>

#include <optional>

class RecepcaoQuadros
{
public:
    static constexpr qsizetype kTamanhoCabecalho = 15;

    void acrescenta(QByteArrayView pedaco);
    // Drops everything received (disconnect, socket error, transmission error).
    void clear();

    // Whether the front reply's header is whole.
    bool temCabecalho() const;
    // Its announced body length (the digits among the header's characters); -1 beyond 32 bits.
    qint64 anunciado() const;
    // Bytes after the front reply's header so far: its body and whatever follows it.
    qsizetype recebidos() const;
    // Deciphers the front reply's body received so far. The key of a reply is the one given at its
    // first call; with `guardaBruto` its raw bytes are kept as well, for the trace.
    void decifraCorpo(QStringView chave, bool guardaBruto);
    // The front reply is whole once its announced body is in and one byte at least follows the
    // header (a header announcing 0 waits for one).
    bool completa() const;
    // The raw bytes received, from the front reply on, as far as they are kept (the header, the
    // body when kept for the trace, and what follows the reply).
    QByteArray bruto() const;
    // The front reply's deciphered text (empty when it does not decipher), with the Base64 runs
    // taken out of it; the next reply moves to the front.
    struct Resposta
    {
        QByteArray texto;
        QList<TrechoBase64> trechos;
    };
    Resposta retira();

private:
    // What the front reply's body has become so far, once its header has been read.
    struct Corpo
    {
        Corpo(QStringView chave, qint64 anunciado, bool guardaBruto);
        DecifradorQuadro decifrador;
        // For the replies that carry a data packet ("SC", "SF"), once their code is in.
        std::optional<DecodificacaoAntecipada> antecipacao;
        bool guardaBruto;
        QByteArray bruto;
    };

    // Moves a whole header from the waiting bytes to the front, when there is none.
    void leCabecalho();
    // Deciphers what of `bytes` belongs to the front reply's body; returns how many bytes that is.
    qsizetype alimenta(QByteArrayView bytes);

    QByteArray m_cabecalho;
    std::optional<Corpo> m_corpo;
    QByteArray m_pendente; // received and not yet read: the header's start, the body before its key, what follows
};
