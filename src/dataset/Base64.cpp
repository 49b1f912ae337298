#include "Base64.h"

#include "Antecipa.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace {

// For the character at position k of a group of four, its six bits already in their place
// within the group's three bytes (stored little-endian); a character outside the alphabet sets
// a bit above them.
struct TabelasBase64
{
    std::array<quint32, 256> posicao[4];
};

constexpr quint32 kForaDoAlfabeto = 0x01000000;

constexpr TabelasBase64 kTabelasBase64 = [] {
    TabelasBase64 t{};
    for (auto &tabela : t.posicao)
        tabela.fill(kForaDoAlfabeto);
    const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (quint32 v = 0; v < 64; ++v) {
        const auto c = static_cast<unsigned char>(alfabeto[v]);
        t.posicao[0][c] = v << 2;
        t.posicao[1][c] = (v >> 4) | ((v & 0x0F) << 12);
        t.posicao[2][c] = ((v >> 2) << 8) | ((v & 0x03) << 22);
        t.posicao[3][c] = v << 16;
    }
    return t;
}();

quint32 grupoBase64(const char *g)
{
    const auto &t = kTabelasBase64.posicao;
    return t[0][static_cast<unsigned char>(g[0])] | t[1][static_cast<unsigned char>(g[1])]
           | t[2][static_cast<unsigned char>(g[2])] | t[3][static_cast<unsigned char>(g[3])];
}

} // namespace

qsizetype DecodificaGruposBase64(const char *texto, qsizetype grupos, char *saida)
{
    // Whole blocks of groups, each stored as four bytes (the fourth overwritten by the next), with
    // one look at the alphabet per block; then, from the block with a character outside it, or for
    // the last groups, one by one.
    constexpr qsizetype kGruposPorBloco = 16; // a cache line of text
    qsizetype i = 0;
    for (; i + kGruposPorBloco < grupos; i += kGruposPorBloco) {
        Antecipa(texto + 4 * i, 4 * kGruposPorBloco);
        quint32 todos = 0;
        for (qsizetype j = i; j < i + kGruposPorBloco; ++j) {
            const quint32 grupo = grupoBase64(texto + 4 * j);
            todos |= grupo;
            const quint32 bytes = qToLittleEndian(grupo);
            std::memcpy(saida + 3 * j, &bytes, 4);
        }
        if (todos & kForaDoAlfabeto)
            break;
    }
    for (; i < grupos; ++i) {
        const quint32 grupo = grupoBase64(texto + 4 * i);
        if (grupo & kForaDoAlfabeto)
            return i;
        const quint32 bytes = qToLittleEndian(grupo);
        std::memcpy(saida + 3 * i, &bytes, i + 1 < grupos ? 4 : 3);
    }
    return grupos;
}

qsizetype GruposBase64(const char *texto, qsizetype grupos)
{
    for (qsizetype i = 0; i < grupos; ++i) {
        if (grupoBase64(texto + 4 * i) & kForaDoAlfabeto)
            return i;
    }
    return grupos;
}
