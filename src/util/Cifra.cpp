#include "Cifra.h"

#include "Antecipa.h"
#include "PaginaCodigo.h"
#include "Textos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Long texts are walked in blocks of this many units: the fixed trip count of a whole block lets
// the compiler turn the loops that have no chain into vector instructions.
constexpr qsizetype kBloco = 256;

const char16_t *unidades(QStringView texto) { return reinterpret_cast<const char16_t *>(texto.utf16()); }

quint8 sementeAleatoria() { return quint8(QRandomGenerator::global()->bounded(256)); }

// Enciphering long texts keeps the event loop alive (Pulso::ComEventos), but on a time cadence:
// events run at the first character and then whenever a few milliseconds have passed, looked at
// once per stretch of kTrecho characters.
class PulsoEventos
{
public:
    static constexpr qsizetype kTrecho = 0x4000; // a multiple of kBloco
    explicit PulsoEventos(Pulso pulso)
        : m_ativo(pulso == Pulso::ComEventos)
    {
        if (m_ativo)
            pulsar();
    }
    void talvezPulsar(qsizetype caractere)
    {
        if (m_ativo && caractere && caractere % kTrecho == 0 && m_relogio.hasExpired(kIntervaloMs))
            pulsar();
    }

private:
    static constexpr qint64 kIntervaloMs = 5;
    void pulsar()
    {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        m_relogio.start();
    }
    const bool m_ativo;
    QElapsedTimer m_relogio;
};

// A key walked cyclically. An empty key is the single unit 0, which leaves every value as it is.
// padrao[k .. k + margem) is the key stream from key position k on, so a block reads its key
// units as one array.
template <typename Unidade>
class ChaveCiclica
{
public:
    // `margem`: the most units a caller reads from one position (a block, or the whole text
    // when it is shorter).
    template <typename Converte>
    ChaveCiclica(QStringView chave, Converte converte, qsizetype margem = kBloco)
        : m_tamanho(qMax<qsizetype>(chave.size(), 1))
        , m_padrao(size_t(m_tamanho + margem))
    {
        for (qsizetype i = 0; i < chave.size(); ++i)
            m_padrao[size_t(i)] = converte(chave[i].unicode());
        for (size_t i = size_t(m_tamanho); i < m_padrao.size(); ++i)
            m_padrao[i] = m_padrao[i - size_t(m_tamanho)];
    }

    const Unidade *desde(qsizetype posicao) const { return m_padrao.data() + posicao; }
    // The key position `passo` units after `posicao` (a position within the key).
    qsizetype avanca(qsizetype posicao, qsizetype passo) const { return (posicao + passo) % m_tamanho; }

    // Calls bloco(inicio, quantos, chave) over [0, n) in blocks of kBloco (the last one shorter),
    // `chave` pointing at the key units of the block's first unit, the first unit at key position
    // `posicao`. Returns the key position after the last unit.
    template <typename Bloco>
    qsizetype emBlocos(qsizetype n, Bloco bloco, qsizetype posicao = 0) const
    {
        qsizetype i = 0;
        for (; i + kBloco <= n; i += kBloco) {
            bloco(i, kBloco, desde(posicao));
            posicao = avanca(posicao, kBloco);
        }
        if (i < n) {
            bloco(i, n - i, desde(posicao));
            posicao = avanca(posicao, n - i);
        }
        return posicao;
    }

private:
    qsizetype m_tamanho;
    std::vector<Unidade> m_padrao;
};

// The byte key stream: adds the stream from key position `posicao` on to `n` bytes. Returns the
// key position after them.
qsizetype aplicaFluxo(const ChaveCiclica<quint8> &fluxo, char *p, qsizetype n, qsizetype posicao)
{
    auto *bytes = reinterpret_cast<quint8 *>(p);
    return fluxo.emBlocos(n, [bytes](qsizetype i, qsizetype quantos, const quint8 *__restrict chaveBloco) {
        quint8 *__restrict destino = bytes + i;
        for (qsizetype j = 0; j < quantos; ++j)
            destino[j] = quint8(destino[j] + chaveBloco[j]);
    }, posicao);
}

// The byte key stream of a key: the low 8 bits of its characters, negated to subtract.
ChaveCiclica<quint8> fluxoDaChave(QStringView chave, bool subtrai, qsizetype margem = kBloco)
{
    return ChaveCiclica<quint8>(chave, [subtrai](char16_t c) { return quint8(subtrai ? -c : c); }, margem);
}

bool chaveLarga(QStringView chave)
{
    return std::any_of(chave.begin(), chave.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// ---- Enciphering

// One link of the chain, for a key of Latin-1 characters: ((anterior + codigo) mod 255) xor k,
// with codigo below 255 and anterior and k below 256. The sum s is below 510, so s mod 255 is s,
// or s - 255 from 255 on: with t = s + 1, that is t - 1 plus the carry of t out of its low byte,
// kept within the low byte. Written with no selection at all: each link waits for the one before,
// and an optimiser that turned a selection into a branch would have it mispredicted on about half
// of the (random-looking) enciphered values, several times slower than this arithmetic.
inline unsigned elo(unsigned anterior, unsigned codigo, unsigned k)
{
    const unsigned t = anterior + codigo + 1;
    return ((t + (t >> 8) - 1) ^ k) & 0xFF;
}

// The upper-case hexadecimal digit of a value from 0 to 15, by arithmetic: 10 to 15 (those where
// adding 6 carries into bit 4) skip the seven characters between '9' and 'A'.
template <typename Unidade>
Unidade digitoHex(unsigned valor)
{
    return Unidade('0' + valor + 7 * ((valor + 6) >> 4));
}

// Each value as two hexadecimal digits.
template <typename Unidade>
void escreveHex(const quint8 *__restrict valores, qsizetype quantos, Unidade *__restrict saida)
{
    for (qsizetype j = 0; j < quantos; ++j) {
        saida[2 * j] = digitoHex<Unidade>(valores[j] >> 4);
        saida[2 * j + 1] = digitoHex<Unidade>(valores[j] & 0xF);
    }
}

// The hexadecimal cipher of `n` units of `texto` under a key of Latin-1 characters into `saida`,
// which holds 2 + 2n units. codigo(u) is the code of the character of unit u reduced mod 255,
// which the cipher adds mod 255 anyway. Block by block: first the chain of values, then their
// digits, then aposBloco(inicio, unidades) sees the block's output while it is still in the cache.
template <typename Unidade, typename Entrada, typename Codigo, typename AposBloco>
void cifraHexEm(Unidade *saida, const Entrada *texto, qsizetype n, Codigo codigo, QStringView chave, quint8 semente,
                AposBloco aposBloco, Pulso eventos = Pulso::ComEventos)
{
    saida[0] = digitoHex<Unidade>(semente >> 4);
    saida[1] = digitoHex<Unidade>(semente & 0xF);
    Unidade *escrita = saida + 2;
    PulsoEventos pulso(eventos);
    const ChaveCiclica<quint8> ciclo(chave, [](char16_t c) { return quint8(c); }, qMin(n, kBloco));
    unsigned anterior = semente;
    quint8 valores[kBloco];
    ciclo.emBlocos(n, [&](qsizetype i, qsizetype quantos, const quint8 *chaveBloco) {
        pulso.talvezPulsar(i);
        Antecipa(texto + i, quantos * qsizetype(sizeof(Entrada)));
        Antecipa(escrita, 2 * quantos * qsizetype(sizeof(Unidade)));
        // The chain runs in a variable of the block's own, which stays in a register even where
        // this lambda is not inlined.
        unsigned valor = anterior;
        for (qsizetype j = 0; j < quantos; ++j) {
            valor = elo(valor, codigo(texto[i + j]), chaveBloco[j]);
            valores[j] = quint8(valor);
        }
        anterior = valor;
        escreveHex(valores, quantos, escrita);
        aposBloco(escrita, 2 * quantos);
        escrita += 2 * quantos;
    });
}

// At least two digits; a value above 0xFF (a key character beyond Latin-1) takes more.
void anexaHex(char16_t *&saida, unsigned valor)
{
    int casas = 2;
    while (casas < 4 && (valor >> (4 * casas)) != 0)
        ++casas;
    for (int i = casas - 1; i >= 0; --i)
        *saida++ = digitoHex<char16_t>((valor >> (4 * i)) & 0xF);
}

// The hexadecimal cipher under a key with characters beyond Latin-1: the values then exceed a
// byte and take up to four digits. Keys of the system never have such characters; kept plain.
QString cifraHexChaveLarga(QStringView texto, QStringView chave, quint8 semente)
{
    QString saida(2 + 4 * texto.size(), Qt::Uninitialized);
    char16_t *escrita = reinterpret_cast<char16_t *>(saida.data());
    anexaHex(escrita, semente);
    PulsoEventos pulso(Pulso::ComEventos);
    unsigned anterior = semente;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        pulso.talvezPulsar(i);
        anterior = ((anterior + texto[i].unicode()) % 255) ^ chave[i % chave.size()].unicode();
        anexaHex(escrita, anterior);
    }
    saida.truncate(escrita - reinterpret_cast<char16_t *>(saida.data()));
    return saida;
}

// The code of each byte's code-page character, reduced mod 255.
const std::array<quint8, 256> &codigosDosBytes()
{
    static const std::array<quint8, 256> tabela = [] {
        std::array<quint8, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = quint8(De8Bits(QByteArray(1, char(b))).front().unicode() % 255);
        return t;
    }();
    return tabela;
}

// ---- Deciphering

// Value of a hexadecimal digit (either case); any other unit sets `invalido`. Branch-free, so
// that a block of digits becomes vector instructions: the low four bits are the value of a
// decimal digit, and of a letter less 9.
template <typename Unidade>
[[gnu::always_inline]] inline Unidade valorDigito(Unidade c, Unidade &invalido)
{
    const bool decimal = Unidade(c - u'0') < 10;
    const bool letra = Unidade((c | 0x20) - u'a') < 6;
    invalido |= Unidade(!(decimal || letra));
    return Unidade((c & 0xF) + (Unidade(-Unidade(letra)) & 9));
}

// The values of `n` hexadecimal digits, each first less its unit of `ajuste` (the frame's byte key
// stream, or zeros). Returns nonzero when a digit is not hexadecimal.
template <typename Entrada>
[[gnu::always_inline]] inline Entrada valoresDosDigitos(const Entrada *__restrict hex, const Entrada *__restrict ajuste, qsizetype n,
                          quint8 *__restrict valores)
{
    Entrada erro = 0;
    for (qsizetype k = 0; k < n; ++k)
        valores[k] = quint8(valorDigito(Entrada(hex[k] - ajuste[k]), erro));
    return erro;
}

// The value of each pair of digit values. Kept apart from the digits, which are read one after
// the other: vector instructions do each step at full width.
[[gnu::always_inline]] inline void juntaPares(const quint8 *__restrict digitos, qsizetype pares, quint8 *__restrict valores)
{
    for (qsizetype j = 0; j < pares; ++j)
        valores[j] = quint8(digitos[2 * j] * 16 + digitos[2 * j + 1]);
}

// A character from its value, the key unit and the value before it. These do not chain: a block
// of them becomes vector instructions.
template <typename Saida>
[[gnu::always_inline]] inline Saida caractere(quint8 valor, Saida chave, quint8 anterior)
{
    const auto t = Saida(valor ^ chave);
    return Saida(t - anterior + (t > anterior ? 0 : 255));
}

// The characters of `quantos` values; valores[-1] is the value before the first.
template <typename Saida>
[[gnu::always_inline]] inline void caracteresDosValores(const quint8 *__restrict valores, const Saida *__restrict chave, qsizetype quantos,
                          Saida *__restrict saida)
{
    for (qsizetype j = 0; j < quantos; ++j)
        saida[j] = caractere(valores[j], chave[j], valores[j - 1]);
}

// Where the compiler and the system's loader allow, the block step is built twice, for the
// processor's wide vector instructions and for the baseline, and the first call picks the one that
// the processor runs.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define VERSOES_VETORIAIS __attribute__((target_clones("avx2", "default")))
#else
#define VERSOES_VETORIAIS
#endif

// One block of `quantos` pairs: digits less their key-stream units, pair values, characters.
// valores[0] is the value before the block and becomes its last one.
template <typename Entrada, typename Saida>
VERSOES_VETORIAIS Entrada decifraBloco(const Entrada *__restrict hex, const Entrada *__restrict ajuste,
                                       const Saida *__restrict chave, qsizetype quantos, quint8 *__restrict digitos,
                                       quint8 *__restrict valores, Saida *__restrict saida)
{
    const auto passos = [&](qsizetype pares) {
        const Entrada erro = valoresDosDigitos(hex, ajuste, 2 * pares, digitos);
        juntaPares(digitos, pares, valores + 1);
        caracteresDosValores(valores + 1, chave, pares, saida);
        valores[0] = valores[pares];
        return erro;
    };
    // A whole block has a length known here, which the vectoriser of an -O2 build requires.
    return quantos == kBloco ? passos(kBloco) : passos(quantos);
}

// The hexadecimal layer deciphered pair after pair, in as many pieces as the pairs come in.
// `fluxo` (with a margin of 2 * kBloco) is subtracted from each digit as it is read: the frame's
// byte key stream, or an empty key for a plain hexadecimal text. An 8-bit `Saida` is only for keys
// of Latin-1 characters.
template <typename Entrada, typename Saida>
class DecifracaoPares
{
public:
    // `posicaoFluxo` is the key-stream position of the first seed digit.
    DecifracaoPares(QStringView chave, const ChaveCiclica<Entrada> &fluxo, qsizetype posicaoFluxo)
        : m_fluxo(fluxo)
        , m_posicaoFluxo(posicaoFluxo)
        , m_ciclo(chave, [](char16_t c) { return Saida(c); })
    {
    }

    void semente(const Entrada *digitos)
    {
        m_erro |= valoresDosDigitos(digitos, m_fluxo.desde(m_posicaoFluxo), 2, m_digitos);
        juntaPares(m_digitos, 1, m_valores);
        m_posicaoFluxo = m_fluxo.avanca(m_posicaoFluxo, 2);
    }

    // Deciphers `pares` pairs from `hex` into `saida`, which may be the input's own buffer as long
    // as it starts no later than the input: a block is read whole before its characters are
    // written, and the output never overtakes the reading.
    void decifra(const Entrada *hex, qsizetype pares, Saida *saida)
    {
        m_posicaoChave = m_ciclo.emBlocos(pares, [&](qsizetype i, qsizetype quantos, const Saida *chaveBloco) {
            Antecipa(hex + 2 * i, 2 * quantos * qsizetype(sizeof(Entrada)));
            m_erro |= decifraBloco(hex + 2 * i, m_fluxo.desde(m_posicaoFluxo), chaveBloco, quantos, m_digitos,
                                   m_valores, saida + i);
            m_posicaoFluxo = m_fluxo.avanca(m_posicaoFluxo, 2 * quantos);
        }, m_posicaoChave);
    }

    // Three digits in all: the third is read alone as the value of the only character.
    Saida digitoSozinho(Entrada digito)
    {
        const quint8 valor = quint8(valorDigito(Entrada(digito - *m_fluxo.desde(m_posicaoFluxo)), m_erro));
        return caractere(valor, *m_ciclo.desde(m_posicaoChave), m_valores[0]);
    }

    bool valido() const { return m_erro == 0; }

private:
    const ChaveCiclica<Entrada> &m_fluxo;
    qsizetype m_posicaoFluxo;
    const ChaveCiclica<Saida> m_ciclo;
    qsizetype m_posicaoChave = 0;
    quint8 m_digitos[2 * kBloco] = {};
    quint8 m_valores[kBloco + 1] = {}; // the value before the block, then the block's values
    Entrada m_erro = 0;
};

// Characters of a deciphered text of `n` hexadecimal digits (seed included): the seed, then one
// per pair; three digits end in a lone one, and a last odd digit after that is never read.
// -1 when there are too few digits.
qsizetype caracteresDeDigitos(qsizetype n)
{
    return n < 3 ? -1 : n == 3 ? 1 : (n - 2) / 2;
}

// Deciphers `n` hexadecimal units into `saida` (which may be the input's own buffer, see
// DecifracaoPares::decifra). Returns the number of characters, or -1 on a conversion error.
template <typename Entrada, typename Saida>
qsizetype decifraHexEm(const Entrada *hex, qsizetype n, Saida *saida, QStringView chave,
                       const ChaveCiclica<Entrada> &fluxo, qsizetype posicaoFluxo)
{
    const qsizetype caracteres = caracteresDeDigitos(n);
    if (caracteres < 0)
        return -1;
    DecifracaoPares<Entrada, Saida> pares(chave, fluxo, posicaoFluxo);
    pares.semente(hex);
    if (n == 3)
        saida[0] = pares.digitoSozinho(hex[2]);
    else
        pares.decifra(hex + 2, caracteres, saida);
    return pares.valido() ? caracteres : -1;
}

// A frame's first three characters and the caller's key: the key of its byte key stream.
QString chaveDoFluxo(QByteArrayView s3, QStringView chave)
{
    return QString::fromLatin1(s3).append(chave);
}

// The salt digits: S3 in clear, then P5, whose five characters the key stream shifts.
constexpr qsizetype kTamanhoS3 = 3;
constexpr qsizetype kTamanhoSal = 8;

} // namespace

QString CifraHex(QStringView texto, QStringView chave, quint8 semente)
{
    if (texto.isEmpty())
        return {};
    if (chaveLarga(chave))
        return cifraHexChaveLarga(texto, chave, semente);
    QString saida(2 + 2 * texto.size(), Qt::Uninitialized);
    cifraHexEm(
        reinterpret_cast<char16_t *>(saida.data()), unidades(texto), texto.size(),
        [](char16_t c) { return unsigned(c % 255); }, chave, semente, [](char16_t *, qsizetype) {});
    return saida;
}

void CifraHexEm(QStringView texto, QStringView chave, quint8 semente, char *saida)
{
    Q_ASSERT(!chaveLarga(chave));
    if (!texto.isEmpty())
        cifraHexEm(saida, unidades(texto), texto.size(), [](char16_t c) { return unsigned(c % 255); }, chave, semente,
                   [](char *, qsizetype) {});
}

void CifraHexEm(QByteArrayView textoLatin1, QStringView chave, quint8 semente, char *saida)
{
    Q_ASSERT(!chaveLarga(chave));
    if (!textoLatin1.isEmpty())
        cifraHexEm(saida, reinterpret_cast<const quint8 *>(textoLatin1.data()), textoLatin1.size(),
                   [](quint8 c) { return unsigned(c % 255); }, chave, semente, [](char *, qsizetype) {});
}

std::optional<QString> DecifraHex(QStringView texto, QStringView chave)
{
    if (texto.isEmpty())
        return QString();
    QString saida(texto.size() / 2, Qt::Uninitialized);
    const qsizetype escritos = DecifraHexEm(unidades(texto), texto.size(), chave, reinterpret_cast<char16_t *>(saida.data()));
    if (escritos < 0)
        return std::nullopt;
    saida.truncate(escritos);
    return saida;
}

qsizetype DecifraHexEm(const char16_t *hex, qsizetype n, QStringView chave, char16_t *saida)
{
    if (n == 0)
        return 0;
    const ChaveCiclica<char16_t> semFluxo({}, [](char16_t c) { return c; }, 2 * kBloco);
    return decifraHexEm(hex, n, saida, chave, semFluxo, 0);
}

qsizetype DecifraHexEm(const char *hex, qsizetype n, QStringView chave, char *saida)
{
    Q_ASSERT(!chaveLarga(chave));
    if (n == 0)
        return 0;
    const ChaveCiclica<unsigned char> semFluxo({}, [](char16_t c) { return static_cast<unsigned char>(c); }, 2 * kBloco);
    return decifraHexEm(reinterpret_cast<const unsigned char *>(hex), n, reinterpret_cast<unsigned char *>(saida), chave,
                        semFluxo, 0);
}

std::optional<QString> CodificaHex(QStringView modo, QStringView texto, QStringView chave)
{
    if (modo == u"C")
        return CifraHex(texto, chave, sementeAleatoria());
    if (modo == u"D")
        return DecifraHex(texto, chave);
    return QString();
}

QByteArray SomaChave(QStringView chave, QByteArray bytes)
{
    if (!chave.isEmpty())
        aplicaFluxo(fluxoDaChave(chave, false), bytes.data(), bytes.size(), 0);
    return bytes;
}

QByteArray SubtraiChave(QStringView chave, QByteArray bytes)
{
    if (!chave.isEmpty())
        aplicaFluxo(fluxoDaChave(chave, true), bytes.data(), bytes.size(), 0);
    return bytes;
}

QString TextoSal(QTime hora)
{
    const long double fracao = hora.msecsSinceStartOfDay() / 86400000.0;
    const QString digitos = FormatoGeral(DigitosParaNumero(FormatoGeral(fracao)));
    return Preenche(digitos, u"5", false, 8);
}

namespace {

// The salt digits of a frame enciphered at `hora`, S3 then P5. Under load many frames go out in
// the same millisecond: the last millisecond's digits are kept.
const std::array<char, kTamanhoSal> &salDoQuadro(QTime hora)
{
    thread_local int ultimoMs = -1;
    thread_local std::array<char, kTamanhoSal> sal;
    if (const int ms = hora.msecsSinceStartOfDay(); ms != ultimoMs) {
        const QString texto = TextoSal(hora);
        const QString digitos = texto.mid(3, 3) + Preenche(texto.mid(3, 5), u"0", false, 5);
        std::transform(digitos.cbegin(), digitos.cend(), sal.begin(), [](QChar c) { return char(c.unicode()); });
        ultimoMs = ms;
    }
    return sal;
}

} // namespace

QByteArray CifraQuadro(QStringView chave, QByteArrayView texto8Bits, QTime hora, Pulso pulso)
{
    return CifraQuadroComSemente(chave, texto8Bits, hora, sementeAleatoria(), pulso);
}

QByteArray CifraQuadroComSemente(QStringView chave, QByteArrayView texto8Bits, QTime hora, quint8 semente, Pulso pulso)
{
    const std::array<char, kTamanhoSal> &sal = salDoQuadro(hora);
    const qsizetype n = texto8Bits.size();

    // S3 in clear, then P5 and the hexadecimal layer, shifted by the key stream under S3 and the
    // caller's key; the hexadecimal layer is shifted block by block as it is written.
    QByteArray quadro(kTamanhoSal + (n ? 2 + 2 * n : 0), Qt::Uninitialized);
    char *p = std::copy(sal.begin(), sal.end(), quadro.data());
    const ChaveCiclica<quint8> fluxo = fluxoDaChave(chaveDoFluxo(QByteArrayView(sal.data(), kTamanhoS3), chave), false,
                                                    qMin(kBloco, quadro.size() - kTamanhoS3));
    if (n) {
        // The hexadecimal layer sees each byte as the character the code page gives it. Its
        // blocks start after P5 and the seed pair.
        const auto *bytes = reinterpret_cast<const quint8 *>(texto8Bits.data());
        const std::array<quint8, 256> &codigos = codigosDosBytes();
        qsizetype posicao = fluxo.avanca(0, 5 + 2);
        cifraHexEm(
            p, bytes, n, [&codigos](quint8 b) { return unsigned(codigos[b]); }, kChaveCifra, semente,
            [&fluxo, &posicao](char *bloco, qsizetype unidades) { posicao = aplicaFluxo(fluxo, bloco, unidades, posicao); },
            pulso);
    }
    // P5 and the seed pair.
    aplicaFluxo(fluxo, quadro.data() + kTamanhoS3, n ? 5 + 2 : 5, 0);
    return quadro;
}

QByteArray DecifraQuadro(QStringView chave, QByteArray quadro)
{
    // Up to the salt and its five shifted digits there is no text to decipher.
    if (quadro.size() <= kTamanhoSal)
        return {};
    // The key stream runs under S3 and the key from character 4 on; the hexadecimal digits
    // follow the five salt digits, and the text is written over the front.
    const ChaveCiclica<quint8> fluxo =
        fluxoDaChave(chaveDoFluxo(quadro.first(kTamanhoS3), chave), false, qMin(2 * kBloco, quadro.size()));
    unsigned char *inicio = reinterpret_cast<unsigned char *>(quadro.data());
    const qsizetype escritos = decifraHexEm(inicio + kTamanhoSal, quadro.size() - kTamanhoSal, inicio, kChaveCifra,
                                            fluxo, fluxo.avanca(0, 5));
    if (escritos < 0)
        return {};
    quadro.truncate(escritos);
    return quadro;
}

// ---- DecifradorQuadro

struct DecifradorQuadro::Estado
{
    Estado(QStringView chave, QByteArrayView s3)
        : fluxo(fluxoDaChave(chaveDoFluxo(s3, chave), false, 2 * kBloco))
        , pares(kChaveCifra, fluxo, fluxo.avanca(0, 5))
    {
    }
    ChaveCiclica<quint8> fluxo;
    DecifracaoPares<quint8, unsigned char> pares;
};

DecifradorQuadro::DecifradorQuadro(QStringView chave, qsizetype tamanhoPrevisto)
    : m_chave(chave.toString())
{
    if (tamanhoPrevisto > kTamanhoSal)
        m_texto.reserve(tamanhoPrevisto / 2);
}

DecifradorQuadro::~DecifradorQuadro() = default;

void DecifradorQuadro::acrescenta(QByteArrayView bytes)
{
    m_recebidos += bytes.size();
    // The salt and the seed pair: kept until they are whole.
    const qsizetype kCabeca = kTamanhoSal + 2;
    if (m_cabeca.size() < kCabeca) {
        const qsizetype parte = qMin(kCabeca - m_cabeca.size(), bytes.size());
        m_cabeca += bytes.first(parte);
        bytes = bytes.sliced(parte);
        if (m_cabeca.size() < kCabeca)
            return;
        m_estado = std::make_unique<Estado>(m_chave, QByteArrayView(m_cabeca).first(kTamanhoS3));
        m_estado->pares.semente(reinterpret_cast<const quint8 *>(m_cabeca.constData()) + kTamanhoSal);
    }
    if (bytes.isEmpty())
        return;
    // A pair split between two pieces.
    if (m_digitoPendente) {
        const char par[2] = {*m_digitoPendente, bytes.front()};
        decifraPares(par, 1);
        bytes = bytes.sliced(1);
        m_digitoPendente.reset();
    }
    decifraPares(bytes.data(), bytes.size() / 2);
    if (bytes.size() % 2)
        m_digitoPendente = bytes.back();
}

void DecifradorQuadro::decifraPares(const char *hex, qsizetype pares)
{
    const qsizetype escritos = m_texto.size();
    m_texto.resize(escritos + pares);
    m_estado->pares.decifra(reinterpret_cast<const quint8 *>(hex), pares,
                            reinterpret_cast<unsigned char *>(m_texto.data()) + escritos);
}

bool DecifradorQuadro::valido() const
{
    return !m_estado || m_estado->pares.valido();
}

QByteArray DecifradorQuadro::conclui()
{
    const qsizetype digitos = m_recebidos - kTamanhoSal;
    const qsizetype caracteres = caracteresDeDigitos(digitos);
    if (caracteres < 0)
        return {};
    // Three digits in all: the third is the only character; a last odd digit after pairs is
    // never read.
    if (digitos == 3)
        m_texto = QByteArray(1, char(m_estado->pares.digitoSozinho(quint8(*m_digitoPendente))));
    if (!m_estado->pares.valido())
        return {};
    return std::move(m_texto);
}
