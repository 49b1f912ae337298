/*
 * Converts between text and the workstation's 8-bit code page, one byte per UTF-16 unit. Codes
 * below 0x80 and from 0xA0 to 0xFF map to themselves, and bytes 0x80..0x9F go through the 32-entry
 * table in both directions.
 */
#include "PaginaCodigo.h"

#include <array>

namespace {

// Characters of bytes 0x80..0x9F. The five bytes Windows-1252 leaves undefined map to
// the C1 control of the same value, as the workstation converts them.
constexpr std::array<char16_t, 32> kFaixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The table is searched only outside the identity ranges. For example, U+20AC is found at index 0
// and becomes byte 0x80, while U+4E00 matches nothing and becomes '?'.
char paraByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < int(kFaixa80.size()); ++i) {
        if (kFaixa80[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray Para8Bits(QStringView texto)
{
    // A character outside the BMP is two surrogate units, so it gives two bytes of '?'.
    QByteArray bytes(texto.size(), Qt::Uninitialized);
    char *saida = bytes.data();
    for (QChar c : texto)
        *saida++ = paraByte(c.unicode());
    return bytes;
}

QString De8Bits(QByteArrayView bytes)
{
    QString texto(bytes.size(), Qt::Uninitialized);
    char16_t *saida = reinterpret_cast<char16_t *>(texto.data());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *saida++ = (u >= 0x80 && u < 0xA0) ? kFaixa80[u - 0x80] : char16_t(u);
    }
    return texto;
}

QString Texto8Bits(QStringView texto)
{
    return QString::fromLatin1(Para8Bits(texto));
}
