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

// Byte key stream; the key's characters count by the low 8 bits of their codes.
QByteArray SomaChave(QStringView chave, QByteArray bytes);
QByteArray SubtraiChave(QStringView chave, QByteArray bytes);

// The 8-character salt string of a time of day.
QString TextoSal(QTime hora);

// The frame of a text (given in its 8-bit form) under the caller's key, salted from `hora`.
QByteArray CifraQuadro(QStringView chave, QByteArrayView texto8Bits, QTime hora = QTime::currentTime());
QByteArray CifraQuadroComSemente(QStringView chave, QByteArrayView texto8Bits, QTime hora, quint8 semente);

// The inverse. The deciphered characters all have codes 0..255 and come back one byte each
// (Latin-1). Any error gives the empty text. Takes the frame by value: a moved-in frame is
// deciphered in place, without a second buffer.
QByteArray DecifraQuadro(QStringView chave, QByteArray quadro);

// DecifraQuadro as the frame's bytes arrive, for a receiver that does not know where the frame
// ends: each byte is deciphered once, so finding the end costs time linear in the bytes. After
// the bytes of a whole frame, texto() is what DecifraQuadro gives for them (while valido()).
class DecifradorQuadro
{
public:
    explicit DecifradorQuadro(QString chave);
    ~DecifradorQuadro();
    DecifradorQuadro(const DecifradorQuadro &) = delete;
    DecifradorQuadro &operator=(const DecifradorQuadro &) = delete;

    // Takes the frame's next bytes.
    void acrescenta(QByteArrayView bytes);
    qsizetype bytes() const { return m_bytes; }
    // False once a byte can belong to no frame under this key (a later byte cannot mend it).
    bool valido() const { return m_valido; }
    // The text deciphered so far: one character per complete pair of hexadecimal digits.
    const QByteArray &texto() const { return m_texto; }

private:
    struct Fluxo;
    QString m_chave;
    std::unique_ptr<Fluxo> m_fluxo; // known once the three salt digits have arrived
    QByteArray m_inicio;            // the salt and the five salt digits
    char m_metade = 0;              // the first digit of a pair whose second has not arrived
    QByteArray m_texto;
    qsizetype m_bytes = 0;
    quint8 m_anterior = 0;          // value of the pair before (the seed pair at first)
    bool m_temSemente = false;
    bool m_valido = true;
};
