#include "Cifra.h"

#include "PaginaCodigo.h"
#include "Textos.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

const char16_t *unidades(QStringView texto) { return reinterpret_cast<const char16_t *>(texto.utf16()); }

quint8 sementeAleatoria() { return quint8(QRandomGenerator::global()->bounded(256)); }

// Enciphering long texts keeps the event loop alive, but on a time cadence: events run at the
// first character and then whenever a few milliseconds have passed, never once per character.
class PulsoEventos
{
public:
    PulsoEventos() { pulsar(); }
    void talvezPulsar(qsizetype indice)
    {
        if ((indice & 0x3FFF) == 0 && m_relogio.hasExpired(kIntervaloMs))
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

// Value of a hexadecimal digit, or -1.
constexpr std::array<qint8, 256> kValorHex = [] {
    std::array<qint8, 256> t{};
    for (auto &v : t)
        v = -1;
    for (int i = 0; i < 10; ++i)
        t['0' + i] = qint8(i);
    for (int i = 0; i < 6; ++i) {
        t['A' + i] = qint8(10 + i);
        t['a' + i] = qint8(10 + i);
    }
    return t;
}();

template <typename Unidade>
int valorHex(Unidade c)
{
    const auto u = std::make_unsigned_t<Unidade>(c);
    return u < 256 ? kValorHex[u] : -1;
}

// One or two hexadecimal digits (the last pair may hold a single digit); -1 if not hexadecimal.
template <typename Unidade>
int valorPar(const Unidade *p, qsizetype restantes)
{
    if (restantes <= 0)
        return -1;
    const int alto = valorHex(p[0]);
    if (restantes == 1 || alto < 0)
        return alto;
    const int baixo = valorHex(p[1]);
    return baixo < 0 ? -1 : alto * 16 + baixo;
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

bool chaveLarga(QStringView chave)
{
    return std::any_of(chave.begin(), chave.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

// The hexadecimal cipher of `n` character codes (codigo(i)) into `saida`, which holds at least
// 2 + 2n units (2 + 4n with a wide key). Returns the number of units written.
template <typename Unidade, typename Codigo>
qsizetype cifraHexEm(Unidade *saida, qsizetype n, Codigo codigo, QStringView chave, quint8 semente)
{
    Unidade *const inicio = saida;
    anexaHex(saida, semente);
    PulsoEventos pulso;
    const char16_t *chaveDados = unidades(chave);
    const qsizetype tamanhoChave = chave.size();
    unsigned anterior = semente;
    qsizetype k = 0;
    for (qsizetype i = 0; i < n; ++i) {
        pulso.talvezPulsar(i);
        unsigned v = (codigo(i) + anterior) % 255;
        if (tamanhoChave) {
            v ^= chaveDados[k];
            if (++k == tamanhoChave)
                k = 0;
        }
        if (v <= 0xFF) {
            *saida++ = Unidade(kHex[v >> 4]);
            *saida++ = Unidade(kHex[v & 0xF]);
        } else {
            anexaHex(saida, v);
        }
        anterior = v;
    }
    return saida - inicio;
}

// Deciphers `n` hexadecimal units into `saida` (which may be the input itself: the output never
// overtakes the reading position). Returns the number of characters, or -1 on a conversion error.
template <typename Entrada, typename Saida>
qsizetype decifraHexEm(const Entrada *d, qsizetype n, Saida *saida, QStringView chave)
{
    int anterior = valorPar(d, n);
    if (anterior < 0)
        return -1;
    const char16_t *chaveDados = unidades(chave);
    const qsizetype tamanhoChave = chave.size();
    qsizetype k = 0;
    qsizetype escritos = 0;
    qsizetype p = 2; // zero-based position of the next pair
    do {
        const int v = valorPar(d + p, n - p);
        if (v < 0)
            return -1;
        int t = v;
        if (tamanhoChave) {
            t ^= chaveDados[k];
            if (++k == tamanhoChave)
                k = 0;
        }
        saida[escritos++] = Saida(t > anterior ? t - anterior : t + 255 - anterior);
        anterior = v;
        p += 2;
    } while (n > p + 1);
    return escritos;
}

void aplicaChave(QStringView chave, char *p, qsizetype n, qsizetype k, int sinal)
{
    if (chave.isEmpty())
        return;
    const qsizetype tamanho = chave.size();
    k %= tamanho;
    for (qsizetype j = 0; j < n; ++j) {
        p[j] = char(quint8(p[j]) + sinal * int(chave[k].unicode() & 0xFF));
        if (++k == tamanho)
            k = 0;
    }
}

} // namespace

QString CifraHex(QStringView texto, QStringView chave, quint8 semente)
{
    if (texto.isEmpty())
        return {};
    QString saida(2 + (chaveLarga(chave) ? 4 : 2) * texto.size(), Qt::Uninitialized);
    const char16_t *dados = unidades(texto);
    const qsizetype escritos = cifraHexEm(reinterpret_cast<char16_t *>(saida.data()), texto.size(),
                                          [dados](qsizetype i) { return unsigned(dados[i]); }, chave, semente);
    saida.truncate(escritos);
    return saida;
}

std::optional<QString> DecifraHex(QStringView texto, QStringView chave)
{
    if (texto.isEmpty())
        return QString();
    QString saida(texto.size() / 2, Qt::Uninitialized);
    const qsizetype escritos = decifraHexEm(unidades(texto), texto.size(), reinterpret_cast<char16_t *>(saida.data()), chave);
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
    aplicaChave(chave, bytes.data(), bytes.size(), 0, +1);
    return bytes;
}

QByteArray SubtraiChave(QStringView chave, QByteArray bytes)
{
    aplicaChave(chave, bytes.data(), bytes.size(), 0, -1);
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

    // S3 in clear, then P5 and the hexadecimal layer, which the key stream shifts in place.
    QByteArray quadro(8 + (n ? 2 + 2 * n : 0), Qt::Uninitialized);
    char *p = quadro.data();
    for (QChar c : s3 + p5)
        *p++ = char(c.unicode());
    if (n) {
        // The hexadecimal layer sees each byte as the character the code page gives it.
        const QString texto = De8Bits(texto8Bits);
        const char16_t *codigos = unidades(texto);
        cifraHexEm(p, n, [codigos](qsizetype i) { return unsigned(codigos[i]); }, kChaveCifra, semente);
    }
    aplicaChave(s3 + chave.toString(), quadro.data() + 3, quadro.size() - 3, 0, +1);
    return quadro;
}

QByteArray DecifraQuadro(QStringView chave, QByteArray quadro)
{
    // Up to the salt and its five shifted digits there is no text to decipher.
    if (quadro.size() <= 8)
        return {};
    const QString chaveEstendida = QString::fromLatin1(quadro.constData(), 3) + chave.toString();
    char *x = quadro.data() + 3;
    const qsizetype n = quadro.size() - 3;
    aplicaChave(chaveEstendida, x, n, 0, -1);
    // The hexadecimal digits follow the five salt digits; the text is written over the front.
    const auto *hex = reinterpret_cast<const unsigned char *>(x + 5);
    const qsizetype escritos = decifraHexEm(hex, n - 5, reinterpret_cast<unsigned char *>(quadro.data()), kChaveCifra);
    if (escritos < 0)
        return {};
    quadro.truncate(escritos);
    return quadro;
}
