#pragma once
// The system's keyed text cipher, in three layers:
//  - CodificaHex: chained keyed substitution into upper-case hexadecimal, with a random seed byte;
//  - SomaChave / SubtraiChave: repeating-key byte stream, mod 256;
//  - CifraQuadro / DecifraQuadro: the frame cipher of the server link, salted from the clock.
// Frames work on the 8-bit form of texts (see PaginaCodigo.h).

#include <QByteArray>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>

// Key of the hexadecimal layer of every frame.
inline constexpr QStringView kChaveCifra = u"hoxHOX1987QWZTRM";

// Mode "C" enciphers, "D" deciphers; any other mode, or an empty text, gives the empty text.
// Deciphering a text that is not hexadecimal, or of one or two characters, gives nullopt.
std::optional<QString> CodificaHex(QStringView modo, QStringView texto, QStringView chave);

// Enciphering with a chosen seed byte (the random draw of mode "C" made explicit).
QString CifraHex(QStringView texto, QStringView chave, quint8 semente);
// Deciphering; nullopt on a conversion error.
std::optional<QString> DecifraHex(QStringView texto, QStringView chave);

// The same on buffers of the caller's, for texts that go through several layers (the
// configuration envelope):
// - CifraHexEm writes the digits (ASCII) as bytes into `saida`, which holds 2 + 2 × the text's
//   length (nothing for an empty text); the text is UTF-16 units, or Latin-1 characters one byte
//   each. Keys of Latin-1 characters only.
// - DecifraHexEm deciphers `n` units into `saida`, which may be the input's own buffer as long as
//   it starts no later than `hex`; returns the number of characters, or -1 on a conversion error.
//   In bytes, the characters are Latin-1, for keys of Latin-1 characters only.
void CifraHexEm(QStringView texto, QStringView chave, quint8 semente, char *saida);
void CifraHexEm(QByteArrayView textoLatin1, QStringView chave, quint8 semente, char *saida);
qsizetype DecifraHexEm(const char16_t *hex, qsizetype n, QStringView chave, char16_t *saida);
qsizetype DecifraHexEm(const char *hex, qsizetype n, QStringView chave, char *saida);

// Byte key stream; the key's characters count by the low 8 bits of their codes.
QByteArray SomaChave(QStringView chave, QByteArray bytes);
QByteArray SubtraiChave(QStringView chave, QByteArray bytes);

// The 8-character salt string of a time of day.
QString TextoSal(QTime hora);

// Whether enciphering lets the calling thread's events run meanwhile: the link's waits rely on it
// (ComEventos); threads with no user interface to keep alive encipher without (SemEventos).
enum class Pulso { ComEventos, SemEventos };

// The frame of a text (given in its 8-bit form) under the caller's key, salted from `hora`.
QByteArray CifraQuadro(QStringView chave, QByteArrayView texto8Bits, QTime hora = QTime::currentTime(),
                       Pulso pulso = Pulso::ComEventos);
QByteArray CifraQuadroComSemente(QStringView chave, QByteArrayView texto8Bits, QTime hora, quint8 semente,
                                 Pulso pulso = Pulso::ComEventos);

// The inverse. The deciphered characters all have codes 0..255 and come back one byte each
// (Latin-1). Any error gives the empty text. Takes the frame by value: a moved-in frame is
// deciphered in place, without a second buffer.
QByteArray DecifraQuadro(QStringView chave, QByteArray quadro);

// DecifraQuadro of a frame given piece by piece as it arrives: each piece is deciphered at once,
// and the raw frame is never kept whole. conclui() gives exactly what DecifraQuadro gives for all
// the pieces together.
class DecifradorQuadro
{
public:
    // `tamanhoPrevisto`: the frame's expected length, to reserve the text's room at once.
    explicit DecifradorQuadro(QStringView chave, qsizetype tamanhoPrevisto = 0);
    ~DecifradorQuadro();
    DecifradorQuadro(const DecifradorQuadro &) = delete;
    DecifradorQuadro &operator=(const DecifradorQuadro &) = delete;

    void acrescenta(QByteArrayView pedaco);
    qsizetype recebidos() const { return m_recebidos; }
    // False once a byte can belong to no frame under this key (no later byte can mend it).
    bool valido() const;
    // The text deciphered so far. What comes next is appended at its end, so its holder may take
    // characters out of what is there (see DecodificacaoAntecipada).
    QByteArray &texto() { return m_texto; }
    // The text, or the empty text on any error; the decipherer is spent.
    QByteArray conclui();

private:
    struct Estado;
    void decifraPares(const char *hex, qsizetype pares);

    QString m_chave;
    QByteArray m_cabeca; // the salt and the seed pair, until they are whole
    std::unique_ptr<Estado> m_estado;
    std::optional<char> m_digitoPendente; // the first digit of a pair split between pieces
    QByteArray m_texto;
    qsizetype m_recebidos = 0;
};
