#include "Cifra.h"

#include "PaginaCodigo.h"
#include "Textos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Long texts are walked in blocks of this many units: the fixed trip count of a block lets the
// compiler turn its loop into vector instructions.
constexpr qsizetype kBloco = 256;

const char16_t *unidades(QStringView texto) { return reinterpret_cast<const char16_t *>(texto.utf16()); }

quint8 sementeAleatoria() { return quint8(QRandomGenerator::global()->bounded(256)); }

// Enciphering long texts keeps the event loop alive, but on a time cadence: events run at the
// first character and then whenever a few milliseconds have passed, looked at once per stretch
// of kTrecho characters.
class PulsoEventos
{
public:
    static constexpr qsizetype kTrecho = 0x4000; // a multiple of kBloco
    PulsoEventos() { pulsar(); }
    void talvezPulsar()
    {
        if (m_relogio.hasExpired(kIntervaloMs))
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
    QElapsedTimer m_relogio;
};

// A key walked cyclically. An empty key is the single unit 0, which leaves every value as it is.
// padrao[k .. k + margem) is the key stream from key position k on, so a block reads its key
// units as one array.
template <typename Unidade>
class ChaveCiclica
{
public:
    template <typename Converte>
    ChaveCiclica(QStringView chave, Converte converte, qsizetype margem = kBloco)
        : m_tamanho(qMax<qsizetype>(chave.size(), 1))
        , m_padrao(size_t(m_tamanho + margem))
    {
        for (size_t i = 0; i < m_padrao.size(); ++i)
            m_padrao[i] = chave.isEmpty() ? Unidade(0) : converte(chave[qsizetype(i) % chave.size()].unicode());
    }

    qsizetype tamanho() const { return m_tamanho; }
    const Unidade *desde(qsizetype posicao) const { return m_padrao.data() + posicao; }
    // The key position `passo` units after `posicao` (both already within the key).
    qsizetype avanca(qsizetype posicao, qsizetype passo) const
    {
        posicao += passo;
        return posicao >= m_tamanho ? posicao - m_tamanho : posicao;
    }
    qsizetype reduz(qsizetype passo) const { return passo % m_tamanho; }

    // Calls bloco(inicio, quantos, chave) over [0, n) in blocks of kBloco (the last one shorter),
    // `chave` pointing at the key units of the block's first unit, the first unit at key position
    // `posicao`. Returns the key position after the last unit.
    template <typename Bloco>
    qsizetype emBlocos(qsizetype n, Bloco bloco, qsizetype posicao = 0) const
    {
        const qsizetype passo = reduz(kBloco);
        qsizetype i = 0;
        for (; i + kBloco <= n; i += kBloco) {
            bloco(i, kBloco, desde(posicao));
            posicao = avanca(posicao, passo);
        }
        if (i < n) {
            bloco(i, n - i, desde(posicao));
            posicao = avanca(posicao, reduz(n - i));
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

// Value of a hexadecimal digit (either case); any other unit sets `invalido`. Branch-free, so
// that a block of digits becomes vector instructions: the low four bits are the value of a
// decimal digit, and of a letter less 9.
template <typename Unidade>
Unidade valorDigito(Unidade c, Unidade &invalido)
{
    const bool decimal = Unidade(c - u'0') < 10;
    const bool letra = Unidade((c | 0x20) - u'a') < 6;
    invalido |= Unidade(!(decimal || letra));
    return Unidade((c & 0xF) + (letra ? 9 : 0));
}

// At least two digits; a value above 0xFF (a key character beyond Latin-1) takes more.
template <typename Unidade>
void anexaHex(Unidade *&saida, unsigned valor)
{
    int casas = 2;
    while (casas < 4 && (valor >> (4 * casas)) != 0)
        ++casas;
    for (int i = casas - 1; i >= 0; --i)
        *saida++ = Unidade(kHex[(valor >> (4 * i)) & 0xF]);
}

// The hexadecimal cipher of `n` character codes into `saida`, which holds at least 2 + 2n units
// (2 + 4n with a wide key). codigo(i) is the code of character i reduced mod 255, which the
// cipher adds mod 255 anyway. aposBloco(inicio, unidades) sees each block's output while it is
// still in the cache. Returns the number of units written.
template <bool kChaveLarga, typename Unidade, typename Codigo, typename AposBloco>
qsizetype cifraHexCom(Unidade *saida, qsizetype n, Codigo codigo, QStringView chave, quint8 semente,
                      AposBloco aposBloco)
{
    Unidade *const inicio = saida;
    anexaHex(saida, semente);
    PulsoEventos pulso;
    const ChaveCiclica<char16_t> ciclo(chave, [](char16_t c) { return c; });
    // Each value needs the one before, so the loop stays scalar; the chain through `anterior`
    // is kept to an addition, an exclusive or and a selection.
    unsigned anterior = semente;
    ciclo.emBlocos(n, [&](qsizetype i, qsizetype quantos, const char16_t *chaveBloco) {
        if (i && i % PulsoEventos::kTrecho == 0)
            pulso.talvezPulsar();
        Unidade *const inicioDoBloco = saida;
        for (qsizetype j = 0; j < quantos; ++j) {
            const unsigned soma = anterior + codigo(i + j);
            const unsigned k = chaveBloco[j];
            unsigned v;
            if constexpr (kChaveLarga) {
                v = (soma % 255) ^ k;
                anexaHex(saida, v);
            } else {
                // codigo < 255 and anterior <= 255: one subtraction is the whole reduction.
                const unsigned reduzida = (soma - 255) ^ k;
                const unsigned inteira = soma ^ k;
                v = soma >= 255 ? reduzida : inteira;
                saida[0] = Unidade(kHex[v >> 4]);
                saida[1] = Unidade(kHex[v & 0xF]);
                saida += 2;
            }
            anterior = v;
        }
        aposBloco(inicioDoBloco, saida - inicioDoBloco);
    });
    return saida - inicio;
}

template <typename Unidade, typename Codigo, typename AposBloco>
qsizetype cifraHexEm(Unidade *saida, qsizetype n, Codigo codigo, QStringView chave, quint8 semente,
                     AposBloco aposBloco)
{
    return chaveLarga(chave) ? cifraHexCom<true>(saida, n, codigo, chave, semente, aposBloco)
                             : cifraHexCom<false>(saida, n, codigo, chave, semente, aposBloco);
}

// Deciphers `n` hexadecimal units into `saida`, which may be the input's own buffer as long as it
// starts no later than the input (the output never overtakes the reading). `fluxo` (from key
// position `posicaoFluxo` on, with a margin of 2 * kBloco) is first subtracted from each input
// unit in the same pass: the frame's byte key stream. Returns the number of characters, or -1 on a
// conversion error. An 8-bit `Saida` is only for keys of Latin-1 characters.
template <typename Entrada, typename Saida>
qsizetype decifraHexEm(const Entrada *hex, qsizetype n, Saida *saida, QStringView chave,
                       const ChaveCiclica<Entrada> &fluxo, qsizetype posicaoFluxo)
{
    // The seed, then one pair per character; three digits end in a lone one, and a last odd digit
    // after that is never read.
    if (n < 3)
        return -1;
    const qsizetype caracteres = n == 3 ? 1 : (n - 2) / 2;

    const ChaveCiclica<Saida> ciclo(chave, [](char16_t c) { return Saida(c); });
    const auto caractere = [](quint8 valor, Saida chave, quint8 anterior) {
        const auto t = Saida(valor ^ chave);
        return Saida(t - anterior + (t > anterior ? 0 : 255));
    };
    Entrada invalido = 0;
    const auto digito = [&](qsizetype p) {
        return valorDigito(Entrada(hex[p] - *fluxo.desde(fluxo.reduz(posicaoFluxo + p))), invalido);
    };
    quint8 valores[kBloco + 1];
    valores[0] = quint8(digito(0) * 16 + digito(1));
    if (n == 3) {
        saida[0] = caractere(quint8(digito(2)), *ciclo.desde(0), valores[0]);
        return invalido ? -1 : 1;
    }
    // Block by block: the values of the block's pairs (with the last value of the block before
    // in front), then each character from its pair, the key, and the pair before.
    qsizetype posicaoPares = fluxo.reduz(posicaoFluxo + 2);
    const qsizetype passoPares = fluxo.reduz(2 * kBloco);
    ciclo.emBlocos(caracteres, [&](qsizetype i, qsizetype quantos, const Saida *__restrict chaveBloco) {
        {
            const Entrada *__restrict pares = hex + 2 + 2 * i;
            const Entrada *__restrict ajuste = fluxo.desde(posicaoPares);
            Entrada erro = 0;
            for (qsizetype j = 0; j < quantos; ++j) {
                valores[j + 1] = quint8(valorDigito(Entrada(pares[2 * j] - ajuste[2 * j]), erro) << 4
                                        | valorDigito(Entrada(pares[2 * j + 1] - ajuste[2 * j + 1]), erro));
            }
            invalido |= erro;
        }
        {
            Saida *__restrict destino = saida + i;
            for (qsizetype j = 0; j < quantos; ++j)
                destino[j] = caractere(valores[j + 1], chaveBloco[j], valores[j]);
        }
        valores[0] = valores[quantos];
        posicaoPares = fluxo.avanca(posicaoPares, passoPares);
    });
    return invalido ? -1 : caracteres;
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

} // namespace

QString CifraHex(QStringView texto, QStringView chave, quint8 semente)
{
    if (texto.isEmpty())
        return {};
    QString saida(2 + (chaveLarga(chave) ? 4 : 2) * texto.size(), Qt::Uninitialized);
    const char16_t *dados = unidades(texto);
    const qsizetype escritos = cifraHexEm(
        reinterpret_cast<char16_t *>(saida.data()), texto.size(),
        [dados](qsizetype i) { return unsigned(dados[i] % 255); }, chave, semente, [](char16_t *, qsizetype) {});
    saida.truncate(escritos);
    return saida;
}

std::optional<QString> DecifraHex(QStringView texto, QStringView chave)
{
    if (texto.isEmpty())
        return QString();
    QString saida(texto.size() / 2, Qt::Uninitialized);
    const ChaveCiclica<char16_t> semFluxo({}, [](char16_t c) { return c; }, 2 * kBloco);
    const qsizetype escritos = decifraHexEm(unidades(texto), texto.size(), reinterpret_cast<char16_t *>(saida.data()),
                                            chave, semFluxo, 0);
    if (escritos < 0)
        return std::nullopt;
    saida.truncate(escritos);
    return saida;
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

QByteArray CifraQuadro(QStringView chave, QByteArrayView texto8Bits, QTime hora)
{
    return CifraQuadroComSemente(chave, texto8Bits, hora, sementeAleatoria());
}

QByteArray CifraQuadroComSemente(QStringView chave, QByteArrayView texto8Bits, QTime hora, quint8 semente)
{
    const QString sal = TextoSal(hora);
    const QString s3 = sal.mid(3, 3);
    const QString p5 = Preenche(sal.mid(3, 5), u"0", false, 5);
    const qsizetype n = texto8Bits.size();

    // S3 in clear, then P5 and the hexadecimal layer, shifted by the key stream under S3 and the
    // caller's key; the hexadecimal layer is shifted block by block as it is written.
    QByteArray quadro(8 + (n ? 2 + 2 * n : 0), Qt::Uninitialized);
    char *p = quadro.data();
    for (QChar c : s3 + p5)
        *p++ = char(c.unicode());
    const ChaveCiclica<quint8> fluxo = fluxoDaChave(s3 + chave.toString(), false);
    if (n) {
        // The hexadecimal layer sees each byte as the character the code page gives it. Its
        // blocks start after P5 and the seed pair.
        const auto *bytes = reinterpret_cast<const quint8 *>(texto8Bits.data());
        const std::array<quint8, 256> &codigos = codigosDosBytes();
        qsizetype posicao = fluxo.reduz(5 + 2);
        cifraHexEm(
            p, n, [bytes, &codigos](qsizetype i) { return unsigned(codigos[bytes[i]]); }, kChaveCifra, semente,
            [&fluxo, &posicao](char *bloco, qsizetype unidades) { posicao = aplicaFluxo(fluxo, bloco, unidades, posicao); });
    }
    // P5 and the seed pair.
    aplicaFluxo(fluxo, quadro.data() + 3, n ? 5 + 2 : 5, 0);
    return quadro;
}

QByteArray DecifraQuadro(QStringView chave, QByteArray quadro)
{
    // Up to the salt and its five shifted digits there is no text to decipher.
    if (quadro.size() <= 8)
        return {};
    // The key stream runs under S3 and the key from character 4 on; the hexadecimal digits
    // follow the five salt digits, and the text is written over the front.
    const ChaveCiclica<quint8> fluxo = fluxoDaChave(QString::fromLatin1(quadro.constData(), 3) + chave.toString(), false,
                                                    2 * kBloco);
    unsigned char *inicio = reinterpret_cast<unsigned char *>(quadro.data());
    const qsizetype escritos = decifraHexEm(inicio + 8, quadro.size() - 8, inicio, kChaveCifra, fluxo, fluxo.reduz(5));
    if (escritos < 0)
        return {};
    quadro.truncate(escritos);
    return quadro;
}

struct DecifradorQuadro::Fluxo
{
    ChaveCiclica<quint8> bytes;
    ChaveCiclica<unsigned char> hex;
};

DecifradorQuadro::DecifradorQuadro(QString chave)
    : m_chave(std::move(chave))
{
}

DecifradorQuadro::~DecifradorQuadro() = default;

void DecifradorQuadro::acrescenta(QByteArrayView novos)
{
    // Frame layout: three salt digits, five shifted salt digits, the seed pair, one pair per
    // character; from position 3 on every byte is shifted by the key stream under the salt and
    // the key (stream position = frame position - 3).
    for (const char byte : novos) {
        const qsizetype posicao = m_bytes++;
        if (!m_valido)
            continue;
        if (posicao < 8) {
            m_inicio += byte;
            if (posicao == 2)
                m_fluxo.reset(new Fluxo{fluxoDaChave(QString::fromLatin1(m_inicio) + m_chave, false, 1),
                                        ChaveCiclica<unsigned char>(kChaveCifra, [](char16_t c) { return (unsigned char)c; }, 1)});
            continue;
        }
        if ((posicao - 8) % 2 == 0) {
            m_metade = byte;
            continue;
        }
        unsigned char invalido = 0;
        const auto digito = [&](qsizetype p, char c) {
            return valorDigito((unsigned char)(quint8(c) - *m_fluxo->bytes.desde(m_fluxo->bytes.reduz(p - 3))), invalido);
        };
        const quint8 valor = quint8(digito(posicao - 1, m_metade) << 4 | digito(posicao, byte));
        if (invalido) {
            m_valido = false;
            continue;
        }
        if (m_temSemente) {
            const unsigned char chave = *m_fluxo->hex.desde(m_fluxo->hex.reduz(m_texto.size()));
            const auto t = (unsigned char)(valor ^ chave);
            m_texto += char((unsigned char)(t - m_anterior + (t > m_anterior ? 0 : 255)));
        }
        m_temSemente = true;
        m_anterior = valor;
    }
}
