#include "Base64.h"

#include "Antecipa.h"

#include <QtEndian>

#include <array>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BASE64_VETORIAL 1
#endif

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

#ifdef BASE64_VETORIAL
// Eight groups at a time with the processor's wide vector instructions, while at least three more
// groups follow (each step stores 32 bytes for its 24). Each character's high and low halves pick
// table bits that meet only for characters outside the alphabet; the high half (and '/') picks
// what turns a character into its six bits; two multiply-adds put four values into three bytes.
// Returns the groups decoded, stopping before a step with a character outside the alphabet.
__attribute__((target("avx2"))) qsizetype decodificaOitoEmOito(const char *texto, qsizetype grupos, char *saida)
{
    const __m256i bitsBaixos = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                                0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i bitsAltos = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                               0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i deslocamentos = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                                                   -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i metades = _mm256_set1_epi8(0x0F);
    const __m256i barra = _mm256_set1_epi8('/');
    const __m256i juntaDois = _mm256_set1_epi32(0x01400140);
    const __m256i juntaQuatro = _mm256_set1_epi32(0x00011000);
    const __m256i ordemDosBytes = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5,
                                                   4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    const __m256i juntaMetades = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    qsizetype i = 0;
    for (; i + 11 <= grupos; i += 8) {
        const __m256i caracteres = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(texto + 4 * i));
        const __m256i altos = _mm256_and_si256(_mm256_srli_epi32(caracteres, 4), metades);
        const __m256i baixos = _mm256_and_si256(caracteres, metades);
        if (!_mm256_testz_si256(_mm256_shuffle_epi8(bitsBaixos, baixos), _mm256_shuffle_epi8(bitsAltos, altos)))
            break;
        const __m256i indice = _mm256_add_epi8(_mm256_cmpeq_epi8(caracteres, barra), altos);
        const __m256i valores = _mm256_add_epi8(caracteres, _mm256_shuffle_epi8(deslocamentos, indice));
        const __m256i grupos32 = _mm256_madd_epi16(_mm256_maddubs_epi16(valores, juntaDois), juntaQuatro);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(grupos32, ordemDosBytes), juntaMetades);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(saida + 3 * i), bytes);
    }
    return i;
}
#endif

} // namespace

qsizetype DecodificaGruposBase64(const char *texto, qsizetype grupos, char *saida)
{
    qsizetype i = 0;
#ifdef BASE64_VETORIAL
    if (__builtin_cpu_supports("avx2"))
        i = decodificaOitoEmOito(texto, grupos, saida);
#endif
    // Whole blocks of groups, each stored as four bytes (the fourth overwritten by the next), with
    // one look at the alphabet per block; then, from the block with a character outside it, or for
    // the last groups, one by one.
    constexpr qsizetype kGruposPorBloco = 16; // a cache line of text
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
